// The website chat bubble: a round button that opens a small form; each message goes to the
// agent named by this script's data-key.
(function () {
  var script = document.currentScript;
  if (!script) return;
  var key = script.getAttribute('data-key');
  var endpoint = script.src.replace(/\/widget\.js(\?.*)?$/, '');
  if (!key) return;
  var root = document.createElement('div');
  root.style.cssText = 'position:fixed;right:20px;bottom:20px;z-index:2147483647;font:14px system-ui,sans-serif';
  var panel = document.createElement('form');
  panel.style.cssText = 'display:none;flex-direction:column;gap:8px;width:280px;margin-bottom:10px;padding:12px;' +
    'background:#fff;border-radius:12px;box-shadow:0 6px 24px rgba(0,0,0,.18)';
  var text = document.createElement('textarea');
  text.rows = 3;
  text.maxLength = 2000;
  text.required = true;
  text.style.cssText = 'resize:vertical;font:inherit;padding:6px';
  var note = document.createElement('div');
  note.style.cssText = 'color:#555;font-size:12px;min-height:1em';
  var sendButton = document.createElement('button');
  sendButton.type = 'submit';
  sendButton.textContent = 'Send';
  panel.append(text, sendButton, note);
  var bubble = document.createElement('button');
  bubble.type = 'button';
  bubble.setAttribute('aria-label', 'Chat');
  bubble.textContent = '💬';
  bubble.style.cssText = 'width:56px;height:56px;border-radius:50%;border:0;font-size:24px;cursor:pointer;' +
    'background:#1f6feb;color:#fff;box-shadow:0 4px 16px rgba(0,0,0,.2);float:right';
  bubble.onclick = function () { panel.style.display = panel.style.display === 'none' ? 'flex' : 'none'; };
  panel.onsubmit = function (e) {
    e.preventDefault();
    sendButton.disabled = true;
    fetch(endpoint, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ key: key, text: text.value }) })
      .then(function (r) { note.textContent = r.ok ? 'Sent.' : 'Not sent.'; if (r.ok) text.value = ''; })
      .catch(function () { note.textContent = 'Not sent.'; })
      .then(function () { sendButton.disabled = false; });
  };
  root.append(panel, bubble);
  document.body.appendChild(root);
})();
