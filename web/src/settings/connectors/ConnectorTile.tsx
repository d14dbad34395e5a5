// The tile of each connector: its colours and an icon.
import { AppWindow, Globe, MousePointerClick } from 'lucide-react';
import type { ReactNode } from 'react';
import { LogoTile } from '../../kit';
import type { Connector, TileMark } from './catalogue';

const strokes = { fill: 'none', stroke: 'currentColor', strokeWidth: 2, strokeLinecap: 'round' as const, strokeLinejoin: 'round' as const };

const marks: Record<TileMark, ReactNode> = {
  globe: <Globe className="size-5" />,
  chrome: (
    <svg viewBox="0 0 24 24" className="size-5" {...strokes}>
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="3.5" />
      <path d="M12 8.5h8.2M9 13.8 4.9 6.6M15 13.8l-4.1 7.1" />
    </svg>
  ),
  pointer: <MousePointerClick className="size-5" />,
  window: <AppWindow className="size-5" />,
  notion: <span className="font-serif text-lg font-bold">N</span>,
  leaf: (
    <svg viewBox="0 0 24 24" className="size-6" {...strokes}>
      <path d="M5 19c0-8 5-13 14-14-1 9-6 14-14 14z" />
      <path d="M5 19 13 11" />
    </svg>
  ),
};

export function ConnectorTile({ connector }: { connector: Connector }) {
  const { background, foreground, mark } = connector.tile;
  return <LogoTile background={background} foreground={foreground} mark={marks[mark]} />;
}
