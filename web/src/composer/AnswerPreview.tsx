// The line above the field that says which agents will answer what is being written.
import type { Agent } from '../backend/records';
import { AgentAvatar } from '../faces';
import { fill, type Texts } from '../texts';
import type { AnswerRule } from './marks';

const names = (agents: readonly Agent[]) => agents.map((a) => a.first_name).join(', ');

function Faces({ agents }: { agents: readonly Agent[] }) {
  return (
    <span className="flex shrink-0 -space-x-1.5">
      {agents.map((a) => <AgentAvatar key={a.id} agent={a} size={20} className="ring-2 ring-paper" />)}
    </span>
  );
}

function LeadLine({ agents, texts }: { agents: readonly Agent[]; texts: Texts }) {
  const [lead, ...others] = agents;
  return (
    <>
      <Faces agents={[lead]} />
      <span className="truncate">{fill(texts.answersLead, { lead: lead.first_name })}</span>
      <span aria-hidden>·</span>
      <Faces agents={others.slice(0, 3)} />
      <span className="truncate">{fill(others.length === 1 ? texts.answersFollowOne : texts.answersFollowMany, { names: names(others) })}</span>
    </>
  );
}

export function AnswerPreview({ rule, agents, texts }: { rule: AnswerRule; agents: readonly Agent[]; texts: Texts }) {
  let line;
  if (rule === 'all') {
    line = (
      <>
        <span className="shrink-0 rounded-full bg-brand-fill px-2 py-0.5 font-medium text-brand-deep">{fill(texts.answersAll, { n: agents.length })}</span>
        {agents.length >= 2 ? <LeadLine agents={agents} texts={texts} /> : null}
      </>
    );
  } else if (rule === 'order') {
    line = <span className="truncate">{texts.answersBySubject}</span>;
  } else if (rule === 'mention' && agents.length >= 2) {
    line = <LeadLine agents={agents} texts={texts} />;
  } else if (agents.length) {
    line = (
      <>
        <Faces agents={agents.slice(0, 4)} />
        <span className="truncate">{fill(agents.length === 1 ? texts.answersOne : texts.answersMany, { names: names(agents) })}</span>
      </>
    );
  } else return null;
  return <div data-testid="answer-preview" className="flex min-w-0 items-center gap-1.5 px-4 pb-1.5 text-xs text-ink-soft">{line}</div>;
}
