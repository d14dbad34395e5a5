// The settings tabs in display order, who sees each, and which one is shown.
import type { Texts } from '../texts';

export const SettingsTabs = ['family', 'agents', 'access', 'rules', 'people', 'groups', 'supervision', 'models', 'connectors', 'runners'] as const;
export type SettingsTab = (typeof SettingsTabs)[number];

/** Each tab's label and subtitle keys; the account tab's subtitle is the user's address. */
export const TabTexts: Readonly<Record<SettingsTab, { label: keyof Texts; subtitle: keyof Texts | null }>> = {
  family: { label: 'tabFamily', subtitle: null },
  agents: { label: 'tabAgents', subtitle: 'agentsSubtitle' },
  access: { label: 'tabAccess', subtitle: 'accessSubtitle' },
  rules: { label: 'tabRules', subtitle: 'rulesSubtitle' },
  people: { label: 'tabPeople', subtitle: 'peopleSubtitle' },
  groups: { label: 'tabGroups', subtitle: 'groupsSubtitle' },
  supervision: { label: 'tabSupervision', subtitle: 'supervisionSubtitle' },
  models: { label: 'tabModels', subtitle: 'modelsSubtitle' },
  connectors: { label: 'tabConnectors', subtitle: 'connectorsSubtitle' },
  runners: { label: 'tabRunners', subtitle: 'devicesSubtitle' },
};

export interface TabRoles {
  isOwner: boolean;
  amAdmin: boolean;
}

const ADMIN_TABS: readonly SettingsTab[] = ['family', 'agents', 'people'];

export function tabVisible(tab: SettingsTab, { isOwner, amAdmin }: TabRoles): boolean {
  if (isOwner) return true;
  if (amAdmin) return ADMIN_TABS.includes(tab);
  return tab === 'family';
}

export function isSettingsTab(value: unknown): value is SettingsTab {
  return (SettingsTabs as readonly unknown[]).includes(value);
}

/**
 * The tab to show for the one asked for. While the roles are not known yet a tab that needs
 * them is kept waiting (none is shown), so an administrator asking for Agents gets Agents and
 * never a glimpse of Account first.
 */
export function shownTab(wanted: string | null | undefined, roles: TabRoles, rolesKnown: boolean): SettingsTab | null {
  const tab = isSettingsTab(wanted) ? wanted : 'family';
  if (tabVisible(tab, roles)) return tab;
  return rolesKnown ? 'family' : null;
}
