// The onboarding questionnaire: its questions in order, which of them a user is asked, and what
// of the answers is stored on the user's account row.
import type { Id, Space } from '../backend/records';

export const onboardingQuestions = [
  { key: 'kind', values: ['company', 'company_with_accountant', 'practice', 'integrator', 'developer'] },
  { key: 'tool_satisfaction', values: ['satisfied', 'mixed', 'unsatisfied'] },
  { key: 'accountant_intro', values: ['yes', 'later', 'no'] },
  { key: 'team_size', values: ['just_me', '2_10', '11_50', '51_250', 'over_250'] },
  { key: 'first_job', values: ['invoices', 'books', 'figures', 'customers', 'admin'] },
  { key: 'agent_mode', values: ['review', 'autopilot'] },
  { key: 'heard_from', values: ['search', 'ai_assistant', 'word_of_mouth', 'social', 'event', 'other'] },
] as const;

export type QuestionKey = (typeof onboardingQuestions)[number]['key'];
export type Answers = Partial<Record<QuestionKey, string>>;

export const TOOL_MAX = 120;
export const NOTE_MAX = 500;

/** The two questions that only someone working with an accountant is asked. */
const ACCOUNTANT_ONLY: readonly QuestionKey[] = ['tool_satisfaction', 'accountant_intro'];

/** The question keys a user is asked, in order; an invited user knows where Vell came from. */
export function onboardingSteps(sourceKnown: boolean, kind: string | null | undefined): QuestionKey[] {
  return onboardingQuestions
    .map((question) => question.key)
    .filter((key) => kind === 'company_with_accountant' || !ACCOUNTANT_ONLY.includes(key))
    .filter((key) => !(sourceKnown && key === 'heard_from'));
}

export function isAnswer(key: QuestionKey, value: unknown): value is string {
  const question = onboardingQuestions.find((q) => q.key === key);
  return typeof value === 'string' && !!question && (question.values as readonly string[]).includes(value);
}

/** Cut by characters, never inside a surrogate pair. */
function cut(text: string, max: number): string {
  return Array.from(text).slice(0, max).join('');
}

/**
 * The account columns the answers fill: only the questions of the steps for the chosen kind, only
 * valid values, and the tool name and note trimmed, cut and left out when empty.
 */
export function onboardingAnswers(answers: Answers, note: string, toolName: string): Record<string, string> {
  const steps = onboardingSteps(false, answers.kind);
  const columns: Record<string, string> = {};
  for (const key of steps) {
    const value = answers[key];
    if (isAnswer(key, value)) columns[key] = value;
  }
  const tool = cut(toolName.trim(), TOOL_MAX);
  if (tool && steps.includes('tool_satisfaction')) columns.keeping_other = tool;
  const kept = cut(note.trim(), NOTE_MAX);
  if (kept) columns.note = kept;
  return columns;
}

/** Invited: the user belongs to a space and owns none of them. */
export function isInvited(families: readonly Pick<Space, 'owner_id'>[], me: Id | null): boolean {
  return families.length > 0 && !families.some((family) => family.owner_id === me);
}
