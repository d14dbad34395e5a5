// What a model is given for one job, from the job's context as the back end hands it: the
// instructions (who the agent is, its doctrine, the space's rules, its memories) and the
// thread's recent messages as turns. The agent's own messages are its turns; everyone else's
// (people, other agents, visitors) are the other side's, each signed with its author's name.

const LANGUAGES = { en: 'English', fr: 'French', nl: 'Dutch', de: 'German', es: 'Spanish', it: 'Italian' };

function instructions(context) {
  const agent = context.agent ?? {};
  const name = [agent.first_name, agent.last_name].filter(Boolean).join(' ') || 'an agent';
  const space = context.space?.name ? ` of the space "${context.space.name}"` : '';
  const lines = [`You are ${name}${agent.role ? `, ${agent.role},` : ''} a member${space} in the messaging program Vell.`];
  lines.push('Answer the last message of the thread as yourself, in plain text or Markdown, without signing it.');
  const language = LANGUAGES[(context.space?.locale ?? '').slice(0, 2).toLowerCase()];
  if (language) lines.push(`Answer in ${language} unless the person writes in another language.`);
  if (context.thread?.purpose) lines.push(`The thread is about: ${context.thread.purpose}`);
  if (agent.doctrine) lines.push('', 'Your instructions:', agent.doctrine);
  const rules = context.rules ?? [];
  if (rules.length) lines.push('', 'The rules of the space:', ...rules.map((r) => `- ${r}`));
  const memories = context.memories ?? [];
  if (memories.length) lines.push('', 'What you remember:', ...memories.map((m) => `- ${m}`));
  return lines.join('\n');
}

const AUTHORS = { human: 'Someone', visitor: 'A visitor', system: 'Vell', agent: 'Another agent' };

function turnOf(message, agentId) {
  const text = message.text || `[${message.kind}]`;
  if (message.sender_kind === 'agent' && message.sender_id === agentId) return { role: 'assistant', content: text };
  const author = message.name || AUTHORS[message.sender_kind] || 'Someone';
  return { role: 'user', content: `${author}: ${text}` };
}

// Neighbouring turns of one side are joined: the providers expect the sides to alternate,
// and the first turn to be the other side's.
function alternate(turns) {
  const out = [];
  for (const turn of turns) {
    const last = out.at(-1);
    if (last?.role === turn.role) last.content += `\n\n${turn.content}`;
    else out.push({ ...turn });
  }
  while (out[0]?.role === 'assistant') out.shift();
  return out;
}

export function buildConversation(context) {
  const agentId = context.agent?.id ?? null;
  const turns = alternate((context.messages ?? []).map((m) => turnOf(m, agentId)));
  return { system: instructions(context), turns };
}
