import { describe, expect, it } from 'vitest';
import { UI_LANGUAGES, countText, fill, fillAll, groupText, joinNames, loadTexts, oneOrMany, splitAt, textsFor, uiLanguage } from './index';
import { TextTable } from './table';

type Tree = { [key: string]: string | Tree };

function leaves(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [p, v] of leaves(value, path)) out.set(p, v);
  }
  return out;
}

const placeholders = (text: string) => [...new Set(text.match(/\{\w+\}/g) ?? [])].sort();
const en = leaves(TextTable.en as unknown as Tree);

describe('the text table', () => {
  it('holds en, fr and nl in this order', () => {
    expect(Object.keys(TextTable)).toEqual(['en', 'fr', 'nl']);
    expect(UI_LANGUAGES).toEqual(['en', 'fr', 'nl']);
  });

  it.each(['en', 'fr', 'nl'] as const)('%s holds 893 texts under the same keys and nesting as en', (lang) => {
    const texts = leaves(TextTable[lang] as unknown as Tree);
    expect(texts.size).toBe(893);
    expect([...texts.keys()]).toEqual([...en.keys()]);
  });

  it.each(['fr', 'nl'] as const)('%s carries the placeholders of en in every text, and no empty text where en has one', (lang) => {
    const texts = leaves(TextTable[lang] as unknown as Tree);
    const wrong = [...en].filter(([key, text]) => placeholders(texts.get(key)!).join() !== placeholders(text).join());
    expect(wrong.map(([key]) => key)).toEqual([]);
    const empty = [...en].filter(([key, text]) => text !== '' && texts.get(key) === '');
    expect(empty.map(([key]) => key)).toEqual([]);
  });

  it('has empty texts only among the onboarding hints', () => {
    const empty = [...en].filter(([, text]) => text === '').map(([key]) => key);
    expect(empty.every((key) => /^onboarding\.choices\.\w+\.\w+\.hint$/.test(key))).toBe(true);
  });

  it('keeps its nested groups keyed by data values', () => {
    const t = TextTable.en;
    expect(Object.keys(t.artifactMedia)).toEqual(['image', 'animation', 'demo', 'deck']);
    expect(Object.keys(t.tamoStatus)).toEqual(['draft', 'posted', 'to_pay', 'paid', 'partial', 'lettered', 'reconciled', 'overdue', 'cancelled']);
    expect(Object.keys(t.tamoRelation)).toEqual(['new', 'contacted', 'in_discussion', 'client', 'partner', 'declined', 'dormant']);
    expect(Object.keys(t.tamoActivityKind)).toHaveLength(10);
    expect(Object.keys(t.connectors)).toEqual(['tavily', 'notion', 'tamo', 'browser', 'browser_act', 'window']);
    expect(Object.keys(t.connectorHints)).toEqual(Object.keys(t.connectors));
    expect(Object.keys(t.connectorKeys)).toEqual(['tamo_url', 'tamo_anon_key', 'tamo_email', 'tamo_password']);
    expect(Object.keys(t.tagKinds)).toEqual(['organisation', 'project', 'person', 'general']);
    expect(Object.keys(t.onboarding.asks)).toEqual(['kind', 'tool_satisfaction', 'accountant_intro', 'team_size', 'first_job', 'agent_mode', 'heard_from']);
    expect(Object.keys(t.onboarding.choices.heard_from)).toEqual(['search', 'ai_assistant', 'word_of_mouth', 'social', 'event', 'other']);
  });

  it('holds the fixed English rows exactly', () => {
    const t = TextTable.en;
    expect(t.signInTitle).toBe('Sign in to Vell');
    expect(t.updateAvailable).toBe('Vell {version} is available.');
    expect(t.aiNotice).toBe('Agents in Vell are AI systems; they are marked “AI”.');
    expect(t.keyNeedsShell).toBe('Add the key on the device that runs the agents: vell-runner.mjs key {name} <value>');
    expect(t.accessRemoveConfirm).toBe('Take {name} out of « {thread} »? {name} will no longer read or answer there. You can switch it back on at any time.');
    expect(t.connectors.browser_act).toBe('Browser — act');
    expect(t.artifactMedia.image).toBe('Visual');
    expect(t.onboarding.progress).toBe('Question {n} of {total}');
    expect([t.code, t.sendCode]).toEqual(['Code received by e-mail', 'Send me a code instead']);
  });

  it.each([
    ['signInTitle', 'Se connecter à Vell', 'Aanmelden bij Vell'],
    ['codeSentPhone', 'Code envoyé par SMS au {to}', 'Code per sms verzonden naar {to}'],
    ['everyDays', 'tous les {n} jours', 'om de {n} dagen'],
    ['removeConfirm', '{name} ne verra plus les fils de {where}.', '{name} zal de gesprekken van {where} niet meer zien.'],
    ['unread', '{n} non lus', '{n} ongelezen'],
    ['and', 'et', 'en'],
  ] as const)('%s reads as given in French and Dutch', (key, french, dutch) => {
    expect(TextTable.fr[key]).toBe(french);
    expect(TextTable.nl[key]).toBe(dutch);
  });
});

describe('uiLanguage', () => {
  it.each([
    ['fr-BE', 'fr'], ['NL', 'nl'], ['en-US', 'en'], ['de-DE', 'en'], ['pt', 'en'],
    ['', 'en'], ['constructor', 'en'], ['toString', 'en'], ['__proto__', 'en'], ['fr_BE', 'en'], ['nl-be', 'nl'],
  ])('%j gives %s', (system, lang) => {
    expect(uiLanguage(system)).toBe(lang);
  });

  it('gives the record of that language, once it is loaded', async () => {
    expect(() => textsFor('nl-NL')).toThrow(/nl texts are used before they are loaded/);
    expect(await loadTexts(uiLanguage('nl-NL'))).toBe(TextTable.nl);
    expect(textsFor('nl-NL').signInTitle).toBe('Aanmelden bij Vell');
    await loadTexts('en');
    expect(textsFor('constructor')).toBe(TextTable.en);
    // Each language's table is loaded once: the same record every time.
    expect(await loadTexts('nl')).toBe(textsFor('nl'));
  });
});

describe('joinNames', () => {
  it.each([
    [[], 'and', ''],
    [['Ann'], 'and', 'Ann'],
    [['Ann', 'Bob'], 'and', 'Ann and Bob'],
    [['Ann', 'Bob', 'Cy'], 'and', 'Ann, Bob and Cy'],
    [['Ann', 'Bob', 'Cy'], 'et', 'Ann, Bob et Cy'],
  ])('%j with %s gives %j', (names, and, text) => {
    expect(joinNames(names, and)).toBe(text);
  });
});

describe('filling placeholders', () => {
  const t = TextTable.en;

  it('replaces only the first occurrence by default', () => {
    expect(fill('{name} and {name}', { name: 'Ann' })).toBe('Ann and {name}');
    expect(fill(t.removeConfirm, { name: 'Ann', where: 'Sales' })).toBe('Ann will no longer see the threads of Sales.');
  });

  it('replaces both names in the agent deletion text', () => {
    const text = fillAll(t.deleteAgentConfirm, { name: 'Ann', direct: 12, watches: 2, memories: 3, key: t.deleteAgentKey, kept: 40 });
    expect(text).toBe('Delete Ann for good? Goes: the direct thread (12 messages), 2 watches, 3 instructions, the website key. Stays: 40 messages in groups, signed Ann.');
  });

  it('puts values in as plain text, dollar signs included', () => {
    expect(fill(t.replyingTo, { name: '$& $1 <b>' })).toBe('Replying to $& $1 <b>');
  });

  it('writes a count not yet known as an ellipsis', () => {
    expect(fill(t.deleteConfirm, { title: 'Q4', messages: countText(null), attachments: countText(0) }))
      .toBe('Delete « Q4 » for good? Its … messages and 0 attachments go with it.');
  });

  it.each([
    [0, 'every {n} days'], [1, 'every day'], [2, 'every {n} days'],
  ])('takes the singular text only for exactly 1 (%i)', (n, text) => {
    expect(oneOrMany(n, t.everyDay, t.everyDays)).toBe(text);
  });

  it('shows an unknown group value as itself', () => {
    expect(groupText(t.tamoStatus, 'paid')).toBe('Paid');
    expect(groupText(t.tamoStatus, 'disputed')).toBe('disputed');
    expect(groupText(t.tamoStatus, 'constructor')).toBe('constructor');
  });

  it('splits a text around its link placeholder', () => {
    expect(splitAt(t.planNext, 'contact')).toEqual(['The {plan} plan holds more: write to ', '.']);
  });
});
