import { faceToneIndex } from './faceToneIndex';

/** The six face tones, in this order. */
export const FaceTones = {
  primary: '#35AAE9',
  secondary: '#9C27B0',
  success: '#43A047',
  warning: '#FB8C00',
  info: '#039BE5',
  error: '#F44336',
} as const;
export type FaceTone = keyof typeof FaceTones;

const TONE_KEYS = Object.keys(FaceTones) as FaceTone[];

export function toneOfSeed(seed: string): FaceTone {
  return TONE_KEYS[faceToneIndex(seed, TONE_KEYS.length)];
}
