// One request to a model provider over HTTP, within a time limit, and its answer read whole:
// a JSON body, or a stream of server-sent events folded by the caller. Every failure becomes
// a ProviderError whose text a person can act on; the key never appears in it.

export class ProviderError extends Error {}

// Server-sent events: blocks separated by a blank line, `event:` and `data:` fields.
export function parseEvents(text) {
  const events = [];
  for (const block of text.replace(/\r\n?/g, '\n').split('\n\n')) {
    let event = 'message';
    const data = [];
    for (const line of block.split('\n')) {
      if (line.startsWith('event:')) event = line.slice(6).trim();
      else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''));
    }
    if (data.length) events.push({ event, data: data.join('\n') });
  }
  return events;
}

const shorten = (text, size = 300) => (text.length > size ? `${text.slice(0, size)}…` : text);

function hide(text, secret) {
  return secret ? text.split(secret).join('***') : text;
}

// The provider's own words for a refusal: {error: {message}}, {error: "…"} or {message}.
function refusalText(body) {
  try {
    const value = JSON.parse(body);
    const message = value?.error?.message ?? (typeof value?.error === 'string' ? value.error : null) ?? value?.message;
    if (typeof message === 'string' && message.trim()) return message.trim();
  } catch {
    // not JSON: the text itself
  }
  return body.trim() === '' ? null : shorten(body.trim().replace(/\s+/g, ' '));
}

// Answers { kind: 'json', value } or { kind: 'events', events }.
export async function providerRequest({ url, headers, body, timeoutMs, secret }) {
  const seconds = Math.round(timeoutMs / 1000);
  const host = (() => {
    try {
      return new URL(url).host;
    } catch {
      throw new ProviderError(`the model provider's address is not valid: ${shorten(String(url), 100)}`);
    }
  })();
  const signal = AbortSignal.timeout(timeoutMs);
  let response;
  let text;
  try {
    response = await fetch(url, { method: 'POST', headers: { 'content-type': 'application/json', ...headers },
      body: JSON.stringify(body), signal });
    text = await response.text();
  } catch (error) {
    if (signal.aborted) throw new ProviderError(`the model provider at ${host} did not answer within ${seconds} s`);
    const cause = error.cause?.code ?? error.cause?.message ?? error.message;
    throw new ProviderError(hide(`the model provider at ${host} cannot be reached (${cause})`, secret));
  }
  if (!response.ok) {
    const said = refusalText(text);
    throw new ProviderError(hide(`the model provider refused the request (HTTP ${response.status})${said ? `: ${said}` : ''}`, secret));
  }
  const type = (response.headers.get('content-type') ?? '').toLowerCase();
  if (type.includes('text/event-stream')) return { kind: 'events', events: parseEvents(text) };
  try {
    return { kind: 'json', value: JSON.parse(text) };
  } catch {
    throw new ProviderError(`the model provider's answer is not JSON (HTTP ${response.status}${type ? `, ${type.split(';')[0]}` : ''})`);
  }
}

// The data of each event as JSON; an event that is not JSON makes the whole answer unusable.
export function eventValues(events, { done = '[DONE]' } = {}) {
  const values = [];
  for (const e of events) {
    if (e.data === done) break;
    try {
      values.push({ event: e.event, value: JSON.parse(e.data) });
    } catch {
      throw new ProviderError('the model provider\'s stream holds an event that is not JSON');
    }
  }
  return values;
}

export function unexpected(what) {
  return new ProviderError(`the model provider's answer has no ${what}`);
}
