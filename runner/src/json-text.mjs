// runner.json's text, read and written as the desktop program does: objects are Maps (the last
// of a repeated key counts), numbers keep their exact text so 64-bit integers pass through,
// members are written in byte order of their keys with two-space indentation, only what JSON
// requires is escaped, and nothing follows the closing brace.

export class JsonNumber {
  constructor(text) {
    this.text = text;
  }
}

const INTEGER = /^-?(0|[1-9][0-9]*)$/;
const NUMBER = /-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?/y;
const LIMITS = [-(2n ** 63n), 2n ** 64n - 1n];

class Parser {
  constructor(text) {
    this.text = text;
    this.at = 0;
  }

  fail() {
    throw new SyntaxError(`not JSON at ${this.at}`);
  }

  space() {
    while (' \t\n\r'.includes(this.text[this.at] ?? 'x')) this.at += 1;
  }

  expect(word) {
    if (!this.text.startsWith(word, this.at)) this.fail();
    this.at += word.length;
  }

  value() {
    this.space();
    const c = this.text[this.at];
    if (c === '{') return this.object();
    if (c === '[') return this.array();
    if (c === '"') return this.string();
    if (c === 't') return this.expect('true'), true;
    if (c === 'f') return this.expect('false'), false;
    if (c === 'n') return this.expect('null'), null;
    return this.number();
  }

  object() {
    const members = new Map();
    this.at += 1;
    this.space();
    if (this.text[this.at] === '}') return (this.at += 1), members;
    for (;;) {
      this.space();
      if (this.text[this.at] !== '"') this.fail();
      const key = this.string();
      this.space();
      this.expect(':');
      members.delete(key); // the last occurrence counts
      members.set(key, this.value());
      this.space();
      if (this.text[this.at] === '}') return (this.at += 1), members;
      this.expect(',');
    }
  }

  array() {
    const items = [];
    this.at += 1;
    this.space();
    if (this.text[this.at] === ']') return (this.at += 1), items;
    for (;;) {
      items.push(this.value());
      this.space();
      if (this.text[this.at] === ']') return (this.at += 1), items;
      this.expect(',');
    }
  }

  string() {
    this.at += 1;
    let out = '';
    for (;;) {
      const c = this.text[this.at];
      if (c === undefined || c < ' ') this.fail();
      this.at += 1;
      if (c === '"') break;
      if (c !== '\\') {
        out += c;
        continue;
      }
      const e = this.text[this.at];
      this.at += 1;
      const simple = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' }[e];
      if (simple !== undefined) out += simple;
      else if (e === 'u') out += this.escapedCharacter();
      else this.fail();
    }
    if (!out.isWellFormed()) this.fail(); // no lone surrogates
    return out;
  }

  escapedCharacter() {
    const hex = this.text.slice(this.at, this.at + 4);
    if (!/^[0-9a-fA-F]{4}$/.test(hex)) this.fail();
    this.at += 4;
    return String.fromCharCode(parseInt(hex, 16));
  }

  number() {
    NUMBER.lastIndex = this.at;
    const match = NUMBER.exec(this.text);
    if (!match) this.fail();
    this.at += match[0].length;
    if (!Number.isFinite(Number(match[0]))) this.fail();
    return new JsonNumber(match[0]);
  }
}

export function parseJson(text) {
  const parser = new Parser(text);
  const value = parser.value();
  parser.space();
  if (parser.at !== text.length) parser.fail();
  return value;
}

function byteOrder(a, b) {
  return Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8'));
}

function quote(text) {
  let out = '"';
  for (const c of text) {
    if (c === '"') out += '\\"';
    else if (c === '\\') out += '\\\\';
    else if (c < ' ') {
      const short = { '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r', '\t': '\\t' }[c];
      out += short ?? `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`;
    } else out += c;
  }
  return `${out}"`;
}

function numberText(number) {
  const text = number instanceof JsonNumber ? number.text : String(number);
  if (INTEGER.test(text)) {
    const value = BigInt(text);
    if (value >= LIMITS[0] && value <= LIMITS[1]) return value.toString();
  }
  const written = String(Number(text));
  return /[.e]/.test(written) ? written : `${written}.0`;
}

export function jsonText(value, indent = '') {
  const inner = `${indent}  `;
  if (value instanceof Map) {
    if (value.size === 0) return '{}';
    const keys = [...value.keys()].sort(byteOrder);
    const members = keys.map((key) => `${inner}${quote(key)}: ${jsonText(value.get(key), inner)}`);
    return `{\n${members.join(',\n')}\n${indent}}`;
  }
  if (Array.isArray(value)) {
    if (value.length === 0) return '[]';
    return `[\n${value.map((item) => inner + jsonText(item, inner)).join(',\n')}\n${indent}]`;
  }
  if (typeof value === 'string') return quote(value);
  if (value instanceof JsonNumber || typeof value === 'number') return numberText(value);
  if (value === true || value === false || value === null) return String(value);
  throw new TypeError('not a JSON value');
}
