import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ChoiceCards, FormNotice, SettingsCard, type Choice } from '../../kit';
import { accountStyleValue, applyStyle, normalizeStyle, pickStyle, storedStyle, type StyleChoice, type StyleField } from '../../display/style';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import type { SettingsData } from '../SettingsData';

const SizeIcon = ({ px }: { px: number }) => (
  <span aria-hidden className="flex h-7 items-end font-serif leading-none text-ink" style={{ fontSize: px }}>
    A
  </span>
);

const LeadingIcon = ({ gap }: { gap: number }) => (
  <svg aria-hidden width="28" height="28" viewBox="0 0 28 28" className="text-ink-soft">
    {[-1, 0, 1].map((line) => (
      <line key={line} x1="5" x2="23" y1={14 + line * gap} y2={14 + line * gap} stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
    ))}
  </svg>
);

interface Group {
  field: StyleField;
  label: keyof Texts;
  defaultValue: string;
  choices: readonly { value: string; label: keyof Texts; hint: keyof Texts; icon?: ReactNode }[];
}

const GROUPS: readonly Group[] = [
  {
    field: 'text',
    label: 'styleText',
    defaultValue: 'inter',
    choices: [
      { value: 'inter', label: 'textInter', hint: 'textInterHint' },
      { value: 'fraunces', label: 'textFraunces', hint: 'textFrauncesHint' },
      { value: 'system', label: 'textSystem', hint: 'textSystemHint' },
    ],
  },
  {
    field: 'size',
    label: 'styleSize',
    defaultValue: 'normal',
    choices: [
      { value: 'compact', label: 'sizeCompact', hint: 'sizeCompactHint', icon: <SizeIcon px={15} /> },
      { value: 'normal', label: 'sizeNormal', hint: 'sizeNormalHint', icon: <SizeIcon px={19} /> },
      { value: 'large', label: 'sizeLarge', hint: 'sizeLargeHint', icon: <SizeIcon px={24} /> },
    ],
  },
  {
    field: 'leading',
    label: 'styleLeading',
    defaultValue: 'normal',
    choices: [
      { value: 'tight', label: 'leadingTight', hint: 'leadingTightHint', icon: <LeadingIcon gap={3.5} /> },
      { value: 'normal', label: 'leadingNormal', hint: 'leadingNormalHint', icon: <LeadingIcon gap={6} /> },
      { value: 'relaxed', label: 'leadingRelaxed', hint: 'leadingRelaxedHint', icon: <LeadingIcon gap={8.5} /> },
    ],
  },
  {
    field: 'theme',
    label: 'styleTheme',
    defaultValue: '',
    choices: [
      { value: '', label: 'themeSystem', hint: 'themeSystemHint' },
      { value: 'day', label: 'themeDay', hint: 'themeDayHint' },
      { value: 'night', label: 'themeNight', hint: 'themeNightHint' },
    ],
  },
  {
    field: 'palette',
    label: 'stylePalette',
    defaultValue: 'cobalt',
    choices: [
      { value: 'cobalt', label: 'paletteCobalt', hint: 'paletteCobaltHint' },
      { value: 'gold', label: 'paletteGold', hint: 'paletteGoldHint' },
    ],
  },
];

function accountStyle(style: unknown): StyleChoice | null {
  return style === null || style === undefined ? null : normalizeStyle(style);
}

/** The display style: applied at once on a pick, then saved to the account. */
export function StyleCard({ texts, data }: { texts: Texts; data: SettingsData }) {
  const [style, setStyle] = useState<StyleChoice>(() => accountStyle(data.account?.style) ?? storedStyle());
  const [error, setError] = useState<string | null>(null);
  const saving = useRef(0);

  // A style read again from the account is taken up, unless a save of this card is on its way.
  useEffect(() => {
    const fromAccount = accountStyle(data.account?.style);
    if (fromAccount && saving.current === 0) setStyle(fromAccount);
  }, [data.account]);

  const pick = async (field: StyleField, value: string) => {
    const next = pickStyle(style, field, value);
    setStyle(next);
    applyStyle(next);
    setError(null);
    saving.current++;
    try {
      await data.saveAccount({ style: accountStyleValue(next) });
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      saving.current--;
    }
  };

  return (
    <SettingsCard title={texts.style} subtitle={texts.styleHint}>
      <div className="flex flex-col gap-5">
        {GROUPS.map((group) => {
          const choices: Choice<string>[] = group.choices.map((c) => ({ value: c.value, label: texts[c.label] as string, hint: texts[c.hint] as string, icon: c.icon }));
          const withIcons = choices.some((c) => c.icon);
          return (
            <div key={group.field} className="flex flex-col gap-2">
              <h3 className="text-sm font-medium text-ink">{texts[group.label] as string}</h3>
              <ChoiceCards
                label={texts[group.label] as string}
                choices={choices}
                value={(style[group.field] as string | undefined) ?? group.defaultValue}
                onChange={(value) => void pick(group.field, value)}
                columns={withIcons ? 'grid-cols-3' : 'sm:grid-cols-3'}
              />
            </div>
          );
        })}
        <FormNotice error={error} />
      </div>
    </SettingsCard>
  );
}
