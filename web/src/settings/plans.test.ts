import { describe, expect, it } from 'vitest';
import { TextTable } from '../texts/table';
import { nextPlan, planLimitText, planName, planUseOf, usageText, type Plan } from './plans';

const t = TextTable.en;
const plans: Plan[] = [
  { code: 'enterprise', name: 'Enterprise', position: 3, people_limit: null, agents_limit: null },
  { code: 'free', name: 'Free', position: 1, people_limit: 3, agents_limit: 3 },
  { code: 'medium', name: 'Pro', position: 2, people_limit: 15, agents_limit: 10 },
  { code: 'team', name: '  Team plan ', position: 5, people_limit: 50, agents_limit: 20 },
  { code: 'bare', name: ' ', position: 9, people_limit: 1, agents_limit: 1 },
];

describe('plans', () => {
  it.each([
    [4, 15, '4 of 15'],
    [0, 3, '0 of 3'],
    [7, null, '7'],
  ])('usage %i with limit %s reads %s', (used, limit, text) => {
    expect(usageText(used, limit, t)).toBe(text);
  });

  it.each([
    ['free', 'Free'],
    ['medium', 'Pro'],
    ['enterprise', 'Enterprise'],
    ['custom', 'Custom'],
    ['team', 'Team plan'],
    ['bare', 'Bare'],
    ['gold', 'Gold'],
  ])('the plan %s is named %s', (code, name) => {
    expect(planName(code, plans, t)).toBe(name);
  });

  it.each([
    ['free', 'medium'],
    ['medium', 'enterprise'],
    ['enterprise', 'team'],
    ['bare', null],
    ['unknown', null],
  ])('after %s comes %s', (code, next) => {
    expect(nextPlan(plans, code)?.code ?? null).toBe(next);
  });

  it.each([
    ['plan_people_limit', 'Every place of this space\'s plan is taken. Write to sales@x.test to move to the next plan and invite more people.'],
    ['P0001: plan_agents_limit (3 of 3)', 'This space\'s plan holds no further agent. Write to sales@x.test to move to the next plan and add agents.'],
    ['plan_limit', 'plan_limit'],
    ['not an e-mail address', 'not an e-mail address'],
  ])('a refusal %j reads %j', (message, text) => {
    expect(planLimitText(message, t, 'sales@x.test')).toBe(text);
  });

  it('takes the first record of a list, or the object itself', () => {
    expect(planUseOf([{ people: 4, agents: 2 }, { people: 9, agents: 9 }])).toEqual({ people: 4, agents: 2 });
    expect(planUseOf({ people: 1, agents: 0, invitations: 3 })).toEqual({ people: 1, agents: 0 });
    expect(planUseOf([])).toBeNull();
  });
});
