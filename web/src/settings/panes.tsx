// The pane of each settings tab. The account and people panes are built here; the other tabs
// are seams their own screens fill in (each is given the same `PaneProps`).
import { Suspense, type ComponentType } from 'react';
import { lazyScreen } from '../kit/lazyScreen';
import type { PaneProps } from './SettingsSpace';
import type { SettingsTab } from './tabs';
import { AgentsTab } from './agents/AgentsTab';
import { GroupsTab } from './groups/GroupsTab';
import { ModelsTab } from './providers/ModelsTab';
import { DevicesTab } from './devices/DevicesTab';
import { AccessTab } from './access/AccessTab';
import { RulesTab } from './access/RulesTab';
import { PeopleWithAccess } from './access/PeopleAccess';
import { ConnectorsTab } from './connectors/ConnectorsTab';

export const AgentsPane: ComponentType<PaneProps> = AgentsTab;
export const AccessPane: ComponentType<PaneProps> = AccessTab;
export const RulesPane: ComponentType<PaneProps> = RulesTab;
// Supervision is the owner's alone and holds its own feed: it loads as a chunk of its own.
const SupervisionTab = lazyScreen(() => import('../supervision/SupervisionTab').then((m) => m.SupervisionTab));
export function SupervisionPane(props: PaneProps) {
  return (
    <Suspense fallback={<p className="text-sm text-ink-faint">…</p>}>
      <SupervisionTab {...props} />
    </Suspense>
  );
}
export const ModelsPane: ComponentType<PaneProps> = ModelsTab;
export const ConnectorsPane: ComponentType<PaneProps> = ConnectorsTab;
export const DevicesPane: ComponentType<PaneProps> = DevicesTab;

export function GroupsPane(props: PaneProps) {
  return <GroupsTab {...props} />;
}

export function PeoplePane(props: PaneProps) {
  return <PeopleWithAccess {...props} />;
}

/** Every tab but the account's, whose pane needs more than `PaneProps`. */
export const TabPanes: Readonly<Record<Exclude<SettingsTab, 'family'>, ComponentType<PaneProps>>> = {
  agents: AgentsPane,
  access: AccessPane,
  rules: RulesPane,
  people: PeoplePane,
  groups: GroupsPane,
  supervision: SupervisionPane,
  models: ModelsPane,
  connectors: ConnectorsPane,
  runners: DevicesPane,
};
