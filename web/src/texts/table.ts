// The whole table in one place, for checks that compare the languages side by side. The page
// itself never imports this: it loads the one table its language needs (see loadTexts).
import { en } from './en';
import { fr } from './fr';
import { nl } from './nl';
import type { Texts, UiLanguage } from './index';

/** Every text of the page, per interface language, in this order. */
export const TextTable: Readonly<Record<UiLanguage, Texts>> = { en, fr, nl };
