import assert from 'node:assert/strict';
import { test } from 'node:test';

import { jsonText, parseJson } from '../src/json-text.mjs';

test('the last of a repeated key counts, written once', () => {
  assert.equal(jsonText(parseJson('{"a": 1, "b": 2, "a": 3}')), '{\n  "a": 3,\n  "b": 2\n}');
});

test('members in byte order, upper case first', () => {
  const text = jsonText(parseJson('{"refresh_token": "t", "page_hosts": [], "Zeta": 1, "é": 2}'));
  assert.equal(text, '{\n  "Zeta": 1,\n  "page_hosts": [],\n  "refresh_token": "t",\n  "é": 2\n}');
});

test('only what JSON requires is escaped', () => {
  assert.equal(jsonText(parseJson('{"t": "\\u00e9 \\"q\\" \\\\ \\n\\u0001 \\/"}')), '{\n  "t": "é \\"q\\" \\\\ \\n\\u0001 /"\n}');
});

test('the empty object is two characters', () => {
  assert.equal(jsonText(parseJson(' {} ')), '{}');
});

test('whole numbers pass through as 64-bit integers', () => {
  const text = '[\n  9007199254740993,\n  -9223372036854775808,\n  18446744073709551615,\n  1.5,\n  2.0\n]';
  assert.equal(jsonText(parseJson(text)), text);
});

test('text that is not one JSON value is refused', () => {
  for (const text of ['', '{"a": 1} x', '{"a": 1,}', '[01]', '"\\ud800"', '{"a": "\u0001"}', '1e400', 'nul']) {
    assert.throws(() => parseJson(text), SyntaxError, text);
  }
});
