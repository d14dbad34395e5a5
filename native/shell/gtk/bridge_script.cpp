#include "bridge_script.h"

namespace shell::gtk {

namespace {
// The channel lives in a script world of its own, so no frame of the page, and no script of
// the page's own world, can post to it; only this script, installed in the app page's top
// frame, can. A frame of another origin cannot even reach it, so a flood of large calls from
// one never costs the program the work of receiving them.
//
// The page's world reaches it through events on the document: "vell:call" with the detail
// "<id> <message as JSON text>", answered by "vell:reply" with "<id> <reply>". Calls go to the
// native side as one message: {key, cmd, args} with the arguments as JSON text, or
// {key, cmd, bytes, headers} for a raw byte body (base64); the reply is the JSON text of
// {ok, value}, or of {fetch: token} for a large one, which the page fetches from the app origin.
constexpr std::string_view channel_script = R"JS((() => {
  "use strict";
  if (window.top !== window || location.origin !== "vell-app://localhost") return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell;
  if (!channel) return;
  const key = "@KEY@";
  const reply = (id, text) => document.dispatchEvent(new CustomEvent("vell:reply", { detail: `${id} ${text}` }));
  document.addEventListener("vell:call", (event) => {
    const detail = String(event.detail);
    const space = detail.indexOf(" ");
    const id = detail.slice(0, space);
    let message;
    try { message = JSON.parse(detail.slice(space + 1)); } catch (error) { return reply(id, JSON.stringify({ ok: false, value: String(error) })); }
    message.key = key;
    channel.postMessage(message).then((text) => reply(id, text), (error) => reply(id, JSON.stringify({ ok: false, value: String(error) })));
  });
})();
)JS";

// The page's side, `window.__VELL_SHELL__`. Replies are parsed here, so objects keep the
// member order they were written in. A name that is no well-formed UTF-16 (a lone surrogate)
// has no UTF-8 form to send and names no command; it is answered here, as the native side
// would, with the name as given.
constexpr std::string_view page_script = R"JS((() => {
  "use strict";
  if (window.__VELL_SHELL__ || window.top !== window || location.origin !== "vell-app://localhost") return;
  const listeners = new Map();
  const pending = new Map();
  let nextListener = 1;
  let nextCall = 1;

  const asBytes = (body) =>
    body instanceof ArrayBuffer ? new Uint8Array(body) : new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  // Typed arrays do not cross the channel as such; base64 text does, in one piece.
  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };
  const wellFormed = (text) => {
    try { encodeURIComponent(text); return true; } catch { return false; }
  };

  document.addEventListener("vell:reply", (event) => {
    const detail = String(event.detail);
    const space = detail.indexOf(" ");
    const id = Number(detail.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const settle = (text) => {
      let answer;
      try { answer = JSON.parse(text); } catch (error) { return call.reject(String(error)); }
      if (answer.fetch) {
        // A large reply waits on the native side and streams from the app origin.
        return fetch("/__vell/answer/" + answer.fetch).then((response) => response.text()).then(settle, (error) => call.reject(String(error)));
      }
      if (answer.ok) call.resolve(answer.value); else call.reject(answer.value);
    };
    settle(detail.slice(space + 1));
  });

  function invoke(cmd, args, options) {
    const name = String(cmd);
    if (!wellFormed(name)) return Promise.reject(`Command ${name} not found`);
    const message = { cmd: name };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      message.bytes = toBase64(asBytes(args));
      message.headers = JSON.stringify(Object.fromEntries(new Headers((options && options.headers) || {}).entries()));
    } else {
      message.args = JSON.stringify(args == null ? {} : args);
    }
    const id = nextCall++;
    const text = JSON.stringify(message);
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent("vell:call", { detail: `${id} ${text}` }));
    });
  }

  function listen(event, handler) {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler });
    return Promise.resolve(() => { listeners.delete(id); });
  }

  function deliver(message) {
    const { event, payload } = JSON.parse(message);
    for (const [id, listener] of [...listeners]) {
      if (listener.event !== event) continue;
      try { listener.handler({ event, id, payload }); } catch (error) { console.error(error); }
    }
  }

  Object.defineProperty(window, "__VELL_SHELL_DELIVER__", { value: deliver });
  Object.defineProperty(window, "__VELL_SHELL__", { value: Object.freeze({ invoke, listen }), enumerable: true });
})();
)JS";
}  // namespace

std::string bridge_channel_script(std::string_view key) {
    std::string text(channel_script);
    text.replace(text.find("@KEY@"), 5, key);
    return text;
}

std::string bridge_page_script() { return std::string(page_script); }

}  // namespace shell::gtk
