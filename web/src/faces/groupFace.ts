// A group thread's face: an icon or letters on one of the tones; anything else is no face.
import { FaceTones, type FaceTone } from './tones';

export const GroupFaceIcons = [
  'heart', 'star', 'zap', 'leaf', 'rocket', 'lightbulb', 'wrench', 'globe',
  'home', 'target', 'book', 'coffee', 'music', 'sun', 'briefcase', 'smile',
] as const;
export type GroupFaceIcon = (typeof GroupFaceIcons)[number];

export type GroupFace =
  | { kind: 'icon'; icon: GroupFaceIcon; tone: FaceTone }
  | { kind: 'initials'; letters?: string; tone: FaceTone };

function toneOf(value: unknown): FaceTone {
  return typeof value === 'string' && Object.hasOwn(FaceTones, value) ? (value as FaceTone) : 'primary';
}

/** The face column read leniently: an unknown tone is the first one, anything else no face. */
export function readGroupFace(value: unknown): GroupFace | null {
  if (value === null || typeof value !== 'object') return null;
  const face = value as { kind?: unknown; icon?: unknown; letters?: unknown; tone?: unknown };
  if (face.kind === 'icon') {
    return typeof face.icon === 'string' && (GroupFaceIcons as readonly string[]).includes(face.icon)
      ? { kind: 'icon', icon: face.icon as GroupFaceIcon, tone: toneOf(face.tone) }
      : null;
  }
  if (face.kind === 'initials') {
    const letters = typeof face.letters === 'string' ? face.letters : undefined;
    return { kind: 'initials', tone: toneOf(face.tone), ...(letters === undefined ? {} : { letters }) };
  }
  return null;
}

/** The face's letters, else the first letters of the title's first two words, else "?". */
export function groupLetters(face: { letters?: string }, title: string | null | undefined): string {
  const own = (face.letters ?? '').trim().toUpperCase();
  if (own) return own;
  const words = (title ?? '').trim().split(/\s+/).filter(Boolean).slice(0, 2);
  const letters = words.map((word) => Array.from(word)[0]).join('').toUpperCase();
  return letters || '?';
}
