// The shell's relay in the top frame of a webview that shows websites, in an
// isolated script world where the page cannot reach it: the only script that
// can post to the shell's message handler, which is registered in this world
// alone. It reads
// the calls of the page bridge (page_bridge.js) from "zelo-shell-call" DOM
// events and answers with "zelo-shell-answer" events, both carrying text.
//
// What a page sends is measured here, in the page's own process, before
// anything reaches the browser: a command name longer than any command's,
// or the arguments of a website tab (`page-*`) above 1 MiB, which no page
// command needs, are refused without posting. Messages carry the secret of
// the webview in place of the call id, so the shell can tell this relay's
// calls from anything else posted in this world.
(function (windowLabel, secret) {
  "use strict";
  const handler = window.webkit.messageHandlers.zelo;
  const post = handler.postMessage.bind(handler);
  const argumentsLimit = windowLabel.startsWith("page-") ? 1024 * 1024 : Infinity;
  const commandNameLimit = 256;

  function answer(id, reply) {
    window.dispatchEvent(new CustomEvent("zelo-shell-answer", { detail: id + "\n" + reply }));
  }

  function refuse(id, message) {
    answer(id, JSON.stringify({ ok: false, error: message }));
  }

  // A call reads "<id>,<kind>,<name length>:<name><arguments>", the kind
  // "json" for JSON text or "bytes" for a typed array's bytes as char codes.
  const callHead = /^(\d+),(json|bytes),(\d+):/;

  window.addEventListener("zelo-shell-call", function (event) {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const head = callHead.exec(detail.slice(0, 48));
    if (head === null) return;
    const id = Number(head[1]);
    const nameLength = Number(head[3]);
    if (nameLength > commandNameLimit) {
      refuse(id, "The message is not a command call");
      return;
    }
    const argumentsStart = head[0].length + nameLength;
    const command = detail.slice(head[0].length, argumentsStart);
    if (detail.length - argumentsStart > argumentsLimit) {
      refuse(id, "The arguments of " + command + " are too large");
      return;
    }
    post(secret + detail.slice(head[1].length)).then(
      function (reply) {
        answer(id, reply);
      },
      function (error) {
        refuse(id, String(error && error.message ? error.message : error));
      },
    );
  });
})
