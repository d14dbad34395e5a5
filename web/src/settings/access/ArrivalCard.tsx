import { useEffect, useState } from 'react';
import { FormNotice, Select, SettingsCard } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import { ClearanceLevels, levelTexts, ReplyModes } from '../../wording';
import type { PaneProps } from '../SettingsSpace';
import { arrivalOf, type Arrival } from './accessRules';
import { replyModeName } from './replyModeTexts';

const COLUMNS = { replyMode: 'arrival_reply_mode', powers: 'arrival_agent_powers', clearance: 'arrival_clearance' } as const;

export function ArrivalCard({ texts, space, data }: { texts: Texts; space: PaneProps['space']; data: PaneProps['data'] }) {
  const stored = arrivalOf(space.family);
  const [shown, setShown] = useState<Arrival | null>(stored);
  const [error, setError] = useState<string | null>(null);
  const storedKey = JSON.stringify(stored);
  useEffect(() => setShown(stored), [storedKey]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!shown) return null;

  const pick = async <K extends keyof Arrival>(key: K, value: Arrival[K]) => {
    const before = shown;
    setShown({ ...shown, [key]: value });
    setError(null);
    try {
      await data.saveFamily({ [COLUMNS[key]]: value });
    } catch (failure) {
      setShown(before);
      setError(failureText(failure));
    }
  };

  return (
    <SettingsCard title={texts.arrivalTitle} subtitle={texts.arrivalHint}>
      <div className="grid gap-3 sm:grid-cols-3">
        <div className="flex flex-col gap-1.5 text-sm font-medium text-ink">
          {texts.arrivalReply}
          <Select label={texts.arrivalReply} value={shown.replyMode} options={ReplyModes.map((mode) => ({ value: mode, label: replyModeName(mode, texts) }))} onChange={(mode) => void pick('replyMode', mode)} />
        </div>
        <div className="flex flex-col gap-1.5 text-sm font-medium text-ink">
          {texts.arrivalPowers}
          <Select
            label={texts.arrivalPowers}
            value={shown.powers}
            options={[
              { value: 'web' as const, label: texts.agentPowersWeb },
              { value: 'team' as const, label: texts.agentPowersTeam },
            ]}
            onChange={(powers) => void pick('powers', powers)}
          />
        </div>
        <div className="flex flex-col gap-1.5 text-sm font-medium text-ink">
          {texts.clearanceTitle}
          <Select label={texts.clearanceTitle} value={shown.clearance} options={ClearanceLevels.map((level) => ({ value: level, label: levelTexts(level, texts).label }))} onChange={(level) => void pick('clearance', level)} />
        </div>
      </div>
      <FormNotice className="mt-2" error={error} />
    </SettingsCard>
  );
}
