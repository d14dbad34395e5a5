import { describe, expect, it } from 'vitest';
import { TextTable } from '../../texts/table';
import { localeOptions, SPACE_LANGUAGES } from './localeOptions';
import { scopeLine } from './scopeSummary';

const t = TextTable.en;

describe('the languages of a space', () => {
  it('puts the space locale and the device\'s regional languages in once, named and sorted by name', () => {
    const options = localeOptions('xx-YY', 'en', ['en', 'fr-BE', 'pt-BR']);
    expect(options).toHaveLength(SPACE_LANGUAGES.length + 1);
    expect(options.filter((o) => o.value === 'fr-BE')).toHaveLength(1);
    expect(options.some((o) => o.value === 'en')).toBe(false);
    const labels = options.map((o) => o.label);
    expect(labels).toEqual([...labels].sort(new Intl.Collator('en').compare));
    expect(options.find((o) => o.value === 'nl-BE')).toEqual({ value: 'nl-BE', label: expect.stringMatching(/^[A-Z]/), hint: 'nl-BE' });
  });

  it.each([['C'], ['C.UTF-8'], ['POSIX']])('under the system language %j the languages still have names', (system) => {
    const options = localeOptions(null, system, [system]);
    expect(options.some((o) => o.value === system)).toBe(false);
    expect(options.every((o) => o.label !== o.value)).toBe(true);
  });
});

describe('what an invitation reaches', () => {
  const threads = [
    { id: 'g1', kind: 'group', title: 'Sales' },
    { id: 'g2', kind: 'group', title: null },
    { id: 'g3', kind: 'group', title: 'Projects' },
    { id: 'd1', kind: 'direct', title: 'Ada' },
  ];
  const members = [
    { conversation_id: 'g1', member_kind: 'agent', member_id: 'ada' },
    { conversation_id: 'g3', member_kind: 'agent', member_id: 'bruno' },
    { conversation_id: 'd1', member_kind: 'agent', member_id: 'zed' },
  ];
  const agents = [
    { id: 'ada', first_name: 'Ada' },
    { id: 'bruno', first_name: 'Bruno' },
    { id: 'zed', first_name: 'Zed' },
  ];

  it.each([
    [true, [], 'will see every agent and every group of Maison.'],
    [false, ['g1', 'g3'], 'will see Sales and Projects, with Ada and Bruno.'],
    [false, ['g2', 'g1'], 'will see Sales, with Ada.'],
  ])('whole %s, groups %j: %s', (whole, groupIds, line) => {
    expect(scopeLine(whole, 'Maison', groupIds, threads, members, agents, t)).toBe(line);
  });
});
