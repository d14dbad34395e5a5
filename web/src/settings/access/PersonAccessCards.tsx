// The owner's cards about one person: what the agents do for them and what they may read.
import { useRef, useState } from 'react';
import { ChoiceCards, FormNotice, SettingsCard } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';
import { ClearanceLevels, levelTexts, type ClearanceLevel } from '../../wording';
import type { Person } from '../../backend/records';
import type { MemberSetting } from './accessData';
import type { AgentPowersValue } from './accessRules';

interface PersonAccessCardsProps {
  texts: Texts;
  person: Person;
  powers: MemberSetting<AgentPowersValue>;
  clearances: MemberSetting<ClearanceLevel>;
}

/** A pick made while the card's last change is still on its way is ignored. */
function useOneAtATime() {
  const busy = useRef(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (work: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      busy.current = false;
    }
  };
  return { error, run };
}

export function PersonAccessCards({ texts, person, powers, clearances }: PersonAccessCardsProps) {
  const powersRun = useOneAtATime();
  const clearanceRun = useOneAtATime();
  const id = person.account_id;
  const error = powersRun.error ?? clearanceRun.error;
  return (
    <>
      <FormNotice error={error} />
      {powers.supported ? (
        <SettingsCard title={texts.agentPowersTitle} subtitle={texts.agentPowersHint}>
          <ChoiceCards
            label={texts.agentPowersTitle}
            value={powers.values[id] ?? 'web'}
            choices={[
              { value: 'web' as const, label: texts.agentPowersWeb, hint: texts.agentPowersWebHint },
              { value: 'team' as const, label: texts.agentPowersTeam, hint: texts.agentPowersTeamHint },
            ]}
            onChange={(value) => void powersRun.run(() => powers.set(id, value))}
          />
        </SettingsCard>
      ) : null}
      {clearances.supported ? (
        <SettingsCard title={texts.clearanceTitle} subtitle={texts.clearanceHint}>
          <ChoiceCards
            label={texts.clearanceTitle}
            value={clearances.values[id] ?? 'internal'}
            choices={ClearanceLevels.map((level) => ({ value: level, label: levelTexts(level, texts).label, hint: levelTexts(level, texts).hint }))}
            onChange={(value) => void clearanceRun.run(() => clearances.set(id, value))}
          />
        </SettingsCard>
      ) : null}
    </>
  );
}
