#include "bridge_script.h"

namespace shell::gtk {

namespace {
// Calls go to the native side as one message: {key, cmd, args} with the arguments as JSON
// text, or {key, cmd, bytes, headers} for a raw byte body (base64). The reply is the JSON text
// of {ok, value}, parsed here so that objects keep the member order they were written in.
// A name that is no well-formed UTF-16 (a lone surrogate) has no UTF-8 form to send and names
// no command; it is answered here, as the native side would, with the name as given.
constexpr std::string_view script = R"JS((() => {
  "use strict";
  if (window.__VELL_SHELL__ || window.top !== window || location.origin !== "vell-app://localhost") return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vell;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const key = "@KEY@";
  const listeners = new Map();
  let nextListener = 1;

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

  function invoke(cmd, args, options) {
    const name = String(cmd);
    if (!wellFormed(name)) return Promise.reject(`Command ${name} not found`);
    const message = { key, cmd: name };
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      message.bytes = toBase64(asBytes(args));
      message.headers = JSON.stringify(Object.fromEntries(new Headers((options && options.headers) || {}).entries()));
    } else {
      message.args = JSON.stringify(args == null ? {} : args);
    }
    return post(message).then((reply) => {
      const answer = JSON.parse(reply);
      return answer.ok ? answer.value : Promise.reject(answer.value);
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

std::string bridge_script(std::string_view key) {
    std::string text(script);
    text.replace(text.find("@KEY@"), 5, key);
    return text;
}

}  // namespace shell::gtk
