// Wording shared by several screens: grants, watch schedules, short texts, levels and modes.
export * from './grants';
export * from './schedule';
export * from './text';
export * from './levels';
