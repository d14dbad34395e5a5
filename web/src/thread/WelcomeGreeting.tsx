// What an empty common thread says: who answers here, and how to call them.
import type { Agent } from '../backend/records';
import { AgentAvatar } from '../faces';
import { PrimaryButton, QuietButton } from '../kit/buttons';
import { fill, joinNames, type Texts } from '../texts';

interface WelcomeProps {
  spaceName: string;
  picture: string | null;
  agents: Agent[];
  isOwner: boolean;
  peopleCount: number;
  texts: Texts;
  onAddAgent?: () => void;
  onInvite?: () => void;
}

export function agentsLine(names: string[], texts: Texts): string {
  if (names.length === 1) return fill(texts.homeWelcomeAgent, { names: names[0] });
  if (names.length <= 3) return fill(texts.homeWelcomeAgents, { names: joinNames(names, texts.and) });
  return fill(texts.homeWelcomeMore, { names: names.slice(0, 3).join(', '), count: names.length - 3 });
}

export function WelcomeGreeting({ spaceName, picture, agents, isOwner, peopleCount, texts, onAddAgent, onInvite }: WelcomeProps) {
  const active = agents.filter((a) => a.active);
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-12 text-center">
      {picture ? (
        <img src={picture} alt="" className="size-16 rounded-2xl object-cover" />
      ) : (
        <div className="flex -space-x-2">{active.slice(0, 5).map((a) => <AgentAvatar key={a.id} agent={a} size={40} className="ring-2 ring-bg" />)}</div>
      )}
      <h2 className="font-serif text-2xl font-semibold text-ink">{fill(texts.homeWelcome, { space: spaceName })}</h2>
      {active.length > 0 ? (
        <>
          <p className="text-ink">{agentsLine(active.map((a) => a.first_name), texts)}</p>
          <ul className="space-y-1 text-sm text-ink-soft">
            <li>{texts.homeGreetingOne}</li>
            <li>{texts.homeGreetingName}</li>
            <li>{texts.homeGreetingAll}</li>
          </ul>
        </>
      ) : (
        <p className="text-ink-soft">{isOwner ? texts.homeWelcomeFirstAgent : texts.homeWelcomePreparing}</p>
      )}
      {isOwner ? (
        <div className="mt-2 flex gap-2">
          {active.length === 0 && onAddAgent ? <PrimaryButton type="button" onClick={onAddAgent}>{texts.homeWelcomeAddAgent}</PrimaryButton> : null}
          {peopleCount <= 1 && onInvite ? <QuietButton onClick={onInvite}>{texts.inviteSomeone}</QuietButton> : null}
        </div>
      ) : null}
    </div>
  );
}
