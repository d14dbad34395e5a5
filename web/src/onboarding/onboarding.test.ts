import { describe, expect, it } from 'vitest';
import { isInvited, onboardingAnswers, onboardingSteps } from './questions';
import { spaceBirthForm } from './spaceBirthForm';

describe('onboardingSteps', () => {
  it.each([
    [false, null, ['kind', 'team_size', 'first_job', 'agent_mode', 'heard_from']],
    [false, 'company', ['kind', 'team_size', 'first_job', 'agent_mode', 'heard_from']],
    [false, 'company_with_accountant', ['kind', 'tool_satisfaction', 'accountant_intro', 'team_size', 'first_job', 'agent_mode', 'heard_from']],
    [true, 'company', ['kind', 'team_size', 'first_job', 'agent_mode']],
    [true, 'company_with_accountant', ['kind', 'tool_satisfaction', 'accountant_intro', 'team_size', 'first_job', 'agent_mode']],
    [false, 'nonsense', ['kind', 'team_size', 'first_job', 'agent_mode', 'heard_from']],
  ])('source known %s, kind %s', (known, kind, steps) => {
    expect(onboardingSteps(known, kind)).toEqual(steps);
  });
});

describe('onboardingAnswers', () => {
  const accountant = { kind: 'company_with_accountant', tool_satisfaction: 'mixed', accountant_intro: 'yes', team_size: '2_10' };
  it.each([
    ['the accountant questions with their tool', accountant, '', ' Books+ ', { ...accountant, keeping_other: 'Books+' }],
    ['the kind changed away drops the two answers and the tool', { ...accountant, kind: 'company' }, '', 'Books+', { kind: 'company', team_size: '2_10' }],
    ['a tool of spaces only is left out', accountant, '', '    ', accountant],
    ['values outside the question are left out', { kind: 'robot', team_size: 'many', agent_mode: 'review' }, '', '', { agent_mode: 'review' }],
    ['an invited user may still have answered where they heard of Vell', { heard_from: 'event' }, '', '', { heard_from: 'event' }],
    ['nothing answered gives nothing', {}, '  ', '', {}],
  ])('%s', (_name, answers, note, tool, columns) => {
    expect(onboardingAnswers(answers, note, tool)).toEqual(columns);
  });

  it('cuts the note to 500 characters and the tool name to 120, after trimming', () => {
    const columns = onboardingAnswers({ kind: 'company_with_accountant' }, `  ${'n'.repeat(600)}`, ` ${'t'.repeat(130)}`);
    expect(columns.note).toBe('n'.repeat(500));
    expect(columns.keeping_other).toBe('t'.repeat(120));
  });

  it('never cuts inside a character made of two code units', () => {
    expect(onboardingAnswers({}, `${'a'.repeat(499)}😀😀`, '').note).toBe(`${'a'.repeat(499)}😀`);
  });
});

describe('spaceBirthForm', () => {
  const form = { name: ' Acme ', agentFirstName: ' Zoé ', instructions: ' Keeps the books. ' };
  it('gives the space and its first agent, trimmed, with the handle from the first name', () => {
    expect(spaceBirthForm(form)).toEqual({ space: { name: 'Acme' }, agent: { handle: 'zoe', first_name: 'Zoé', doctrine: 'Keeps the books.' } });
  });
  it.each([
    ['a name of spaces only', { ...form, name: '   ' }],
    ['a first name without a letter or digit', { ...form, agentFirstName: '!!!' }],
    ['a first name of accents only', { ...form, agentFirstName: '\u0301\u0300' }],
    ['an empty first name', { ...form, agentFirstName: ' ' }],
  ])('gives none for %s', (_name, bad) => {
    expect(spaceBirthForm(bad)).toBeNull();
  });
  it('takes an empty doctrine', () => {
    expect(spaceBirthForm({ ...form, instructions: '' })?.agent.doctrine).toBe('');
  });
});

describe('isInvited', () => {
  it.each([
    [[], false],
    [[{ owner_id: 'me' }], false],
    [[{ owner_id: 'other' }], true],
    [[{ owner_id: 'other' }, { owner_id: 'me' }], false],
    [[{ owner_id: 'a' }, { owner_id: 'b' }], true],
  ])('%j gives %s', (families, invited) => {
    expect(isInvited(families, 'me')).toBe(invited);
  });
});
