import assert from 'node:assert/strict';
import { test } from 'node:test';

import { buildConversation } from '../src/conversation.mjs';
import { parseEvents } from '../src/provider-http.mjs';

const agent = { id: 'a1', first_name: 'Ada', last_name: null, role: 'Bookkeeper', doctrine: 'Keep the books tidy.' };
const say = (sender_kind, sender_id, name, text) => ({ sender_kind, sender_id, name, kind: 'text', text });

test('the thread becomes alternating turns, the agent\'s own as its side, others signed', () => {
  const cases = [
    [[say('human', 'p1', 'Olivia Owner', 'Hi'), say('agent', 'a1', 'Ada', 'Hello'), say('human', 'p1', 'Olivia Owner', 'Books?')],
      [['user', 'Olivia Owner: Hi'], ['assistant', 'Hello'], ['user', 'Olivia Owner: Books?']]],
    // The agent's opening greeting is dropped: the other side speaks first.
    [[say('agent', 'a1', 'Ada', 'Welcome'), say('human', 'p1', null, 'Hi')], [['user', 'Someone: Hi']]],
    // Another agent and a visitor are the other side; neighbours of one side are joined.
    [[say('agent', 'b2', 'Bruno', 'Plan ready'), say('visitor', null, null, 'Hello?'), say('human', 'p1', 'Mia', '')],
      [['user', 'Bruno: Plan ready\n\nA visitor: Hello?\n\nMia: [text]']]],
  ];
  for (const [messages, turns] of cases) {
    const { turns: got } = buildConversation({ agent, messages });
    assert.deepEqual(got.map((t) => [t.role, t.content]), turns);
  }
});

test('the instructions hold who the agent is, its doctrine, rules, memories and language', () => {
  const { system } = buildConversation({ agent, space: { name: 'Home', locale: 'fr-BE' }, rules: ['Be brief'],
    memories: ['Invoices on Mondays'], messages: [] });
  for (const part of ['You are Ada, Bookkeeper, a member of the space "Home"', 'Answer in French', 'Keep the books tidy.',
    '- Be brief', '- Invoices on Mondays']) assert.ok(system.includes(part), part);
  assert.ok(!buildConversation({ agent: {}, messages: [] }).system.includes('Answer in'));
});

test('server-sent events: blocks, event names, several data lines, carriage returns', () => {
  const text = 'event: a\r\ndata: {"x":1}\r\n\r\ndata: one\ndata: two\n\n: comment\n\ndata: [DONE]\n\n';
  assert.deepEqual(parseEvents(text), [
    { event: 'a', data: '{"x":1}' }, { event: 'message', data: 'one\ntwo' }, { event: 'message', data: '[DONE]' },
  ]);
});
