// A model provider on loopback for tests: OpenAI-style chat completions at /v1/chat/completions
// and Anthropic-style messages at /v1/messages, each streamed (server-sent events) when asked
// and plain JSON otherwise. It echoes the last paragraph of the last message it is given
// (earlier messages of the same side come joined before it); markers in that paragraph
// choose a failure: "[401]" a refused key, "[hang]" no answer at all, "[garbage]" an answer
// that is not JSON, "[plain]" plain JSON although a stream was asked, "[slow]" an answer after
// `slowMs`. `delayMs` holds back every answer (a model that takes its time). A GET of /v1/models
// lists `models` (an OpenAI-style list; `setModels(null)` makes it answer 500), for pages too:
// every answer allows any origin.
//
//   const provider = await startProviderStandIn();
//   provider.url          // http://127.0.0.1:PORT/v1
//   provider.requests     // [{ method, path, headers, body }]
//   provider.setModels(['a', 'b'])
//   await provider.stop();
import { createServer } from 'node:http';

function lastText(body) {
  const messages = Array.isArray(body?.messages) ? body.messages : [];
  const last = messages.at(-1)?.content;
  const text = typeof last === 'string' ? last : Array.isArray(last) ? last.map((part) => part?.text ?? '').join('') : '';
  return text.split('\n\n').at(-1);
}

const refusal = {
  openai: { error: { message: 'Incorrect API key provided', type: 'invalid_request_error', code: 'invalid_api_key' } },
  anthropic: { type: 'error', error: { type: 'authentication_error', message: 'invalid x-api-key' } },
};

function plainAnswer(format, text) {
  return format === 'openai'
    ? { id: 'chatcmpl-1', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content: text }, finish_reason: 'stop' }] }
    : { id: 'msg_1', type: 'message', role: 'assistant', content: [{ type: 'text', text }], stop_reason: 'end_turn' };
}

// The reply cut in pieces, as providers stream it.
function streamedAnswer(format, text) {
  const pieces = text.match(/.{1,7}/gs) ?? [''];
  if (format === 'openai') {
    return [
      ...pieces.map((piece) => `data: ${JSON.stringify({ choices: [{ index: 0, delta: { content: piece } }] })}\n\n`),
      'data: [DONE]\n\n',
    ].join('');
  }
  const event = (name, value) => `event: ${name}\ndata: ${JSON.stringify({ type: name, ...value })}\n\n`;
  return [
    event('message_start', { message: { id: 'msg_1', role: 'assistant', content: [] } }),
    event('content_block_start', { index: 0, content_block: { type: 'text', text: '' } }),
    ...pieces.map((piece) => event('content_block_delta', { index: 0, delta: { type: 'text_delta', text: piece } })),
    event('content_block_stop', { index: 0 }),
    event('message_stop', {}),
  ].join('');
}

export async function startProviderStandIn({ slowMs = 3000, delayMs = 0, reply = (text) => `Echo: ${text}`, models = ['stand-in-large', 'stand-in-small'] } = {}) {
  const requests = [];
  let listed = models;
  const sockets = new Set();
  const server = createServer((req, res) => {
    let raw = '';
    req.on('data', (chunk) => (raw += chunk));
    req.on('end', async () => {
      const format = { '/v1/chat/completions': 'openai', '/v1/messages': 'anthropic' }[req.url];
      let body = null;
      try {
        body = JSON.parse(raw);
      } catch {
        // answered below
      }
      requests.push({ method: req.method, path: req.url, headers: req.headers, body });
      res.setHeader('access-control-allow-origin', '*');
      if (req.method === 'OPTIONS') {
        res.writeHead(204, { 'access-control-allow-headers': 'authorization, content-type', 'access-control-allow-methods': 'GET, POST' });
        return res.end();
      }
      if (req.method === 'GET' && req.url === '/v1/models') {
        res.writeHead(listed ? 200 : 500, { 'content-type': 'application/json' });
        return res.end(JSON.stringify(listed ? { object: 'list', data: listed.map((id) => ({ id, object: 'model' })) } : { error: { message: 'down' } }));
      }
      if (req.method !== 'POST' || !format || body === null) {
        res.writeHead(404, { 'content-type': 'application/json' });
        return res.end(JSON.stringify({ error: { message: 'no such route' } }));
      }
      const text = lastText(body);
      if (text.includes('[hang]')) return; // the socket stays open until the stand-in stops
      if (text.includes('[401]')) {
        res.writeHead(401, { 'content-type': 'application/json' });
        return res.end(JSON.stringify(refusal[format]));
      }
      if (text.includes('[garbage]')) {
        res.writeHead(200, { 'content-type': 'text/html' });
        return res.end('<html><body>Bad gateway, try later</body></html>');
      }
      const wait = text.includes('[slow]') ? slowMs : delayMs;
      if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
      const answer = reply(text);
      if (body.stream === true && !text.includes('[plain]')) {
        res.writeHead(200, { 'content-type': 'text/event-stream; charset=utf-8', 'cache-control': 'no-cache' });
        return res.end(streamedAnswer(format, answer));
      }
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(plainAnswer(format, answer)));
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/v1`,
    requests,
    setModels(next) {
      listed = next;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
