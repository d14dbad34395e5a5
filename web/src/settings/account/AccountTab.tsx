import type { PaneProps } from '../SettingsSpace';
import { useInvitations } from '../Invitations';
import { usePlanState } from '../PlanState';
import { InviteCard } from '../space/InviteCard';
import { PlanCard } from '../space/PlanCard';
import { SpaceCard } from '../space/SpaceCard';
import { AccountForm } from './AccountForm';
import { DeleteAccountCard } from './DeleteAccountCard';
import { PhoneCard } from './PhoneCard';
import { StyleCard } from './StyleCard';

interface AccountTabProps extends PaneProps {
  deleteAccount(): Promise<void>;
}

/** The account: the space cards, names and switches, plan and invitations, style, phone, deletion. */
export function AccountTab(props: AccountTabProps) {
  const { client, texts, space, data, roles, email, onChange, deleteAccount } = props;
  const family = space.family;
  const manages = space.isOwner || roles.amAdmin;
  const invitations = useInvitations(client, family?.id ?? null, manages);
  const activeAgents = space.agents.filter((agent) => agent.active).length;
  const showPlan = space.isOwner && Boolean(family?.plan);
  const plan = usePlanState(client, family?.id ?? null, showPlan, `${invitations.invitations.length}:${space.people.length}:${activeAgents}`);

  return (
    <div className="flex flex-col gap-4">
      <SpaceCard texts={texts} space={space} data={data} />
      <AccountForm texts={texts} data={data} email={email} />
      {showPlan && plan.use ? <PlanCard texts={texts} code={family!.plan!} plans={plan.plans} use={plan.use} /> : null}
      {manages && family ? <InviteCard client={client} texts={texts} space={space} invitations={invitations} canRemove={space.isOwner} onChange={onChange} /> : null}
      <StyleCard texts={texts} data={data} />
      <PhoneCard client={client} texts={texts} />
      <DeleteAccountCard texts={texts} deleteAccount={deleteAccount} />
      <p className="px-1 text-xs text-ink-faint">{texts.aiNotice}</p>
    </div>
  );
}
