// Which generated picture an agent has, so a new tone or new letters redraw the same picture.
import { drawnFacePicture, FaceTones, initialsPicture, type FaceTone } from '../../faces';

const SVG_PREFIX = 'data:image/svg+xml;utf8,';
const TONE_KEYS = Object.keys(FaceTones) as FaceTone[];

function decoded(picture: string | null | undefined): string | null {
  if (!picture?.startsWith(SVG_PREFIX)) return null;
  try {
    return decodeURIComponent(picture.slice(SVG_PREFIX.length));
  } catch {
    return null;
  }
}

/** The first tone whose colour fills the generated picture; none for a photo or no picture. */
export function toneOfPicture(picture: string | null | undefined): FaceTone | null {
  const svg = decoded(picture);
  if (!svg) return null;
  return TONE_KEYS.find((tone) => svg.includes(`fill="${FaceTones[tone]}"`)) ?? null;
}

export type PictureKind = { kind: 'initials' } | { kind: 'drawn'; variant: number } | { kind: 'other' };

/** Whether the picture is the initials picture of these letters or one of the eight characters. */
export function pictureKind(picture: string | null | undefined, letters: string): PictureKind {
  const tone = toneOfPicture(picture);
  if (!picture || !tone) return { kind: 'other' };
  if (picture === initialsPicture(letters, tone)) return { kind: 'initials' };
  for (let variant = 0; variant < 8; variant++) if (picture === drawnFacePicture(variant, tone)) return { kind: 'drawn', variant };
  return { kind: 'other' };
}

/** The same picture in another tone or with other letters; a photo stays as it is. */
export function redrawn(picture: string | null | undefined, oldLetters: string, tone: FaceTone, letters: string): string | null {
  const kind = pictureKind(picture, oldLetters);
  if (kind.kind === 'initials') return initialsPicture(letters, tone);
  if (kind.kind === 'drawn') return drawnFacePicture(kind.variant, tone);
  return picture ?? null;
}
