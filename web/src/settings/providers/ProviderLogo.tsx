// The tile of each provider: its colours and a simple mark.
import type { ReactNode } from 'react';
import { LogoTile } from '../../kit';
import type { ProviderId } from './presets';

const stroke = { fill: 'none', stroke: 'currentColor', strokeWidth: 2, strokeLinecap: 'round' as const, strokeLinejoin: 'round' as const };

/** Rays from the centre, as Claude's mark is drawn. */
const burst = (
  <svg viewBox="0 0 24 24" className="size-6" {...stroke}>
    {[0, 30, 60, 90, 120, 150].map((angle) => (
      <line key={angle} x1="12" y1="3.5" x2="12" y2="20.5" transform={`rotate(${angle} 12 12)`} />
    ))}
  </svg>
);

/** The product's leaf, in strokes. */
const leaf = (
  <svg viewBox="0 0 24 24" className="size-6" {...stroke}>
    <path d="M12 20C12 13 8 8 3.5 6.5C3 12 6 18 12 20Z" />
    <path d="M12 20C12 13 16 8 20.5 6.5C21 12 18 18 12 20Z" />
  </svg>
);

const letter = (text: string) => <span className="text-sm font-bold tracking-tight">{text}</span>;

const tiles: Record<ProviderId, { background: string; foreground: string; mark: ReactNode }> = {
  claude_code: { background: '#FBF3EE', foreground: '#D97757', mark: burst },
  claude_code_local: { background: '#111827', foreground: '#D97757', mark: burst },
  anthropic: { background: '#D97757', foreground: '#FFFFFF', mark: burst },
  ollama: { background: '#111827', foreground: '#FFFFFF', mark: letter('Ol') },
  openai: { background: '#0F0F0F', foreground: '#FFFFFF', mark: letter('AI') },
  mistral: { background: '#FFF1E6', foreground: '#FF7000', mark: letter('M') },
  gemini: { background: '#EAF1FF', foreground: '#4285F4', mark: letter('G') },
  deepseek: { background: '#EDF0FF', foreground: '#4D6BFE', mark: letter('DS') },
  openrouter: { background: '#EFECFB', foreground: '#6B5BD2', mark: letter('OR') },
  custom: { background: '#F3F4F6', foreground: '#374151', mark: '⋯' },
  vell: { background: '#179A86', foreground: '#FFFFFF', mark: leaf },
};

export function ProviderLogo({ id }: { id: ProviderId }) {
  return <LogoTile {...tiles[id]} />;
}
