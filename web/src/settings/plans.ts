// A space's plan: its name, its limits and how far they are used, and the next plan up.
import type { Plan } from '../backend/records';
import type { Texts } from '../texts';
import { fill } from '../texts';

export type { Plan };

export interface PlanUse {
  people: number;
  agents: number;
}

/** Where the plan texts send people who need a larger plan (a setting of the deployment). */
export const PLAN_CONTACT: string = import.meta.env.VITE_VELL_PLAN_CONTACT || 'plans@vell.example';

/** "3 of 15", or the count alone when the plan has no limit. */
export function usageText(used: number, limit: number | null | undefined, texts: Texts): string {
  return limit == null ? String(used) : fill(texts.planUseOf, { used, limit });
}

const NAMED: Readonly<Record<string, keyof Texts>> = { free: 'planFree', medium: 'planPro', enterprise: 'planEnterprise', custom: 'planCustom' };

export function planName(code: string, plans: readonly Plan[], texts: Texts): string {
  if (Object.hasOwn(NAMED, code)) return texts[NAMED[code]] as string;
  const named = plans.find((plan) => plan.code === code)?.name?.trim();
  if (named) return named;
  return code.charAt(0).toUpperCase() + code.slice(1);
}

/** The plan just above the given one; none for an unknown or the last plan. */
export function nextPlan(plans: readonly Plan[], code: string): Plan | null {
  const current = plans.find((plan) => plan.code === code);
  if (!current) return null;
  let next: Plan | null = null;
  for (const plan of plans) {
    if (plan.position > current.position && (!next || plan.position < next.position)) next = plan;
  }
  return next;
}

const LIMIT = /plan_(people|agents)_limit/;

/** A refusal for a full plan as the plan's own text; any other message as it is. */
export function planLimitText(message: string, texts: Texts, contact: string = PLAN_CONTACT): string {
  const full = LIMIT.exec(message)?.[1];
  if (full === 'people') return fill(texts.planPeopleFull, { contact });
  if (full === 'agents') return fill(texts.planAgentsFull, { contact });
  return message;
}

/** The first record of an answer that may be one object or a list. */
export function planUseOf(answer: unknown): PlanUse | null {
  const record = Array.isArray(answer) ? answer[0] : answer;
  if (record === null || typeof record !== 'object') return null;
  const { people, agents } = record as { people?: unknown; agents?: unknown };
  return { people: Number(people) || 0, agents: Number(agents) || 0 };
}
