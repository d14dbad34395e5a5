// The People tab with the owner's access cards in its slots: per person, the agents' powers and
// the clearance; below the roster, how the agents answer each person and the arrival settings.
import { PeopleTab } from '../people/PeopleTab';
import type { PaneProps } from '../SettingsSpace';
import { normalizeLevel } from '../../wording';
import { normalizePowers } from './accessRules';
import { useMemberSetting, useReplyModes } from './accessData';
import { ArrivalCard } from './ArrivalCard';
import { PersonAccessCards } from './PersonAccessCards';
import { ReplyModesCard } from './ReplyModesCard';

export function PeopleWithAccess(props: PaneProps) {
  const { client, texts, space, data } = props;
  const spaceId = space.family?.id ?? null;
  const owner = space.isOwner;
  const modes = useReplyModes(client, spaceId, owner);
  const powers = useMemberSetting(client, spaceId, 'agent_powers', normalizePowers, owner);
  const clearances = useMemberSetting(client, spaceId, 'clearance', normalizeLevel, owner);
  return (
    <PeopleTab
      {...props}
      personCards={({ person }) => <PersonAccessCards texts={texts} person={person} powers={powers} clearances={clearances} />}
      spaceCards={() => (
        <>
          <ReplyModesCard texts={texts} space={space} modes={modes} />
          <ArrivalCard texts={texts} space={space} data={data} />
        </>
      )}
    />
  );
}
