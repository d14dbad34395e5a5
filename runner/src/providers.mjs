// The model providers the runner speaks, by runtime kind: OpenAI-style chat completions
// ("openai", and a "local_runner" given an address), Anthropic-style messages ("anthropic"),
// and Claude Code on this device (a "local_runner" without an address). Each is asked to
// stream; the reply is whole when answered.
import { askClaudeCode } from './claude-code.mjs';
import { eventValues, ProviderError, providerRequest, unexpected } from './provider-http.mjs';

const ANTHROPIC_BASE = 'https://api.anthropic.com/v1';
const ANTHROPIC_VERSION = '2023-06-01';
const MAX_TOKENS = 4096;

const trimSlash = (text) => text.replace(/\/+$/, '');
// Local servers are given by their address; their OpenAI-style API lives under /v1.
const withV1 = (base) => (/\/v1$/.test(base) ? base : `${base}/v1`);

function textOf(reply) {
  if (typeof reply !== 'string' || reply.trim() === '') throw new ProviderError('the model answered with an empty reply');
  return reply;
}

function openaiReply(answer) {
  if (answer.kind === 'json') {
    const content = answer.value?.choices?.[0]?.message?.content;
    if (typeof content !== 'string') throw unexpected('reply text');
    return textOf(content);
  }
  let reply = '';
  for (const { value } of eventValues(answer.events)) {
    if (value?.error) throw new ProviderError(`the model provider stopped: ${value.error.message ?? 'an error'}`);
    const piece = value?.choices?.[0]?.delta?.content;
    if (typeof piece === 'string') reply += piece;
  }
  return textOf(reply);
}

async function openaiChat({ base, model, key, conversation, timeoutMs }) {
  const messages = [{ role: 'system', content: conversation.system }, ...conversation.turns];
  const answer = await providerRequest({
    url: `${base}/chat/completions`,
    headers: key ? { authorization: `Bearer ${key}` } : {},
    body: { model, messages, stream: true },
    timeoutMs,
    secret: key,
  });
  return openaiReply(answer);
}

function anthropicReply(answer) {
  if (answer.kind === 'json') {
    const blocks = answer.value?.content;
    if (!Array.isArray(blocks)) throw unexpected('reply text');
    return textOf(blocks.filter((b) => b?.type === 'text').map((b) => b.text).join(''));
  }
  let reply = '';
  for (const { value } of eventValues(answer.events, { done: null })) {
    if (value?.type === 'error') throw new ProviderError(`the model provider stopped: ${value.error?.message ?? 'an error'}`);
    if (value?.type === 'content_block_delta' && value.delta?.type === 'text_delta') reply += value.delta.text ?? '';
  }
  return textOf(reply);
}

async function anthropicMessages({ base, model, key, conversation, timeoutMs }) {
  const answer = await providerRequest({
    url: `${base}/messages`,
    headers: { 'x-api-key': key, 'anthropic-version': ANTHROPIC_VERSION },
    body: { model, max_tokens: MAX_TOKENS, system: conversation.system, messages: conversation.turns, stream: true },
    timeoutMs,
    secret: key,
  });
  return anthropicReply(answer);
}

// What each kind needs and where it is asked: `base` from the runtime's address (a default
// for some), whether a key is required, and the call.
const KINDS = {
  openai: { base: (config) => config.base_url && trimSlash(config.base_url), keyRequired: false, ask: openaiChat },
  anthropic: { base: (config) => trimSlash(config.base_url || ANTHROPIC_BASE), keyRequired: true, ask: anthropicMessages },
  local_runner: {
    base: (config) => config.base_url && withV1(trimSlash(config.base_url)),
    keyRequired: false,
    ask: (request) => (request.base ? openaiChat(request) : askClaudeCode(request)),
    withoutBase: true,
  },
};

export const keyCommand = (name) => `vell-runner.mjs key ${name} <value>`;

// Answers the reply text, or throws a ProviderError. `keys` is the device's provider map.
export async function askProvider({ runtime, conversation, keys, timeoutMs }) {
  const kind = KINDS[runtime?.kind];
  if (!kind) throw new ProviderError(`this runner cannot run models of the kind "${runtime?.kind}"`);
  const config = runtime.config && typeof runtime.config === 'object' ? runtime.config : {};
  const name = runtime.name || runtime.kind;
  const base = kind.base(config);
  if (!base && !kind.withoutBase) throw new ProviderError(`${name} has no address: set it in Settings, Models`);
  const keyName = typeof config.key_name === 'string' && config.key_name !== '' ? config.key_name : null;
  const key = keyName ? keys(keyName) : null;
  if (keyName && !key) {
    throw new ProviderError(`the key ${keyName} is not on this device: store it with "${keyCommand(keyName)}"`);
  }
  if (kind.keyRequired && !key) throw new ProviderError(`${name} needs a key: connect it again in Settings, Models`);
  const model = typeof config.model === 'string' ? config.model.trim() : '';
  if (!model && base) throw new ProviderError(`no model is chosen for ${name}: pick one in Settings, Models`);
  return kind.ask({ base, model, key, conversation, timeoutMs });
}
