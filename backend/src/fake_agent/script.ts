// What the test agent does with a job: the first rule whose conditions hold decides. A rule
// may name the agent (handle) and a pattern of the message text; it shows an activity for a
// while, then replies with a text ({body} stands for the message text) or a card, or fails.
export interface Rule {
  agent?: string;
  match?: string; // a regular expression, tested against the message text
  activity?: string;
  delay_ms?: number;
  reply?: string;
  card?: Record<string, unknown>;
  error?: string;
}

export const defaultScript: Rule[] = [{ activity: 'Reading the thread', delay_ms: 300, reply: 'Noted: {body}' }];

export function parseScript(value: unknown): Rule[] {
  if (!Array.isArray(value) || value.length === 0) throw new Error('a script is a non-empty list of rules');
  return value.map((r, i) => {
    if (typeof r !== 'object' || r === null) throw new Error(`rule ${i + 1} is not an object`);
    const rule = r as Rule;
    const outcomes = [rule.reply, rule.card, rule.error].filter((x) => x !== undefined).length;
    if (outcomes !== 1) throw new Error(`rule ${i + 1} needs exactly one of reply, card or error`);
    if (rule.match !== undefined) new RegExp(rule.match); // a bad pattern fails here, not mid-run
    return rule;
  });
}

export function ruleFor(script: Rule[], handle: string | null, text: string): Rule | undefined {
  return script.find((r) => (r.agent === undefined || r.agent === handle)
    && (r.match === undefined || new RegExp(r.match, 'i').test(text)));
}

export const fill = (template: string, text: string) => template.replaceAll('{body}', text);
