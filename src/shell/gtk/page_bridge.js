// The page side of the shell in every webview: defines `window.__ZELO_SHELL__`
// before any script of the page runs. Its members are the contract with the
// front end's bridge (ui/src/bridge/desktopShell.ts); change both together.
// In website tabs the same object carries the page commands; the capability
// table decides what each webview may call.
//
// The shell injects this function into the top frame only and calls it with
// the webview's label and a secret of the webview. Messages carry the secret,
// so the shell can tell calls of this frame from calls that a sub-frame
// posts to the message handler itself. Events arrive through
// `__ZELO_SHELL_EVENT__(event, payloadJson)`, which the shell calls with the
// event name and the payload's JSON text as arguments.
(function (windowLabel, secret) {
  "use strict";
  const handler = window.webkit.messageHandlers.zelo;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const listeners = new Map();
  const resizeEvent = "zelo-shell://window-moved-or-resized";

  function invoke(command, args) {
    let message;
    try {
      message = { secret: secret, command: String(command), args: args === undefined ? {} : args };
      return post(message).then(function (reply) {
        let envelope;
        try {
          envelope = parse(reply);
        } catch (error) {
          throw "The command answered with malformed JSON";
        }
        if (envelope && envelope.ok === true) return envelope.value;
        throw envelope && typeof envelope.error === "string" ? envelope.error : "The shell sent no answer";
      });
    } catch (error) {
      // Arguments that cannot be sent (a function, a cyclic object).
      return Promise.reject(String(error && error.message ? error.message : error));
    }
  }

  function listen(event, callback) {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) {
      set = new Set();
      listeners.set(name, set);
    }
    const entry = { callback: callback };
    set.add(entry);
    return Promise.resolve(function unlisten() {
      set.delete(entry);
    });
  }

  function deliver(event, payloadJson) {
    const set = listeners.get(event);
    if (!set || set.size === 0) return 0;
    const payload = parse(payloadJson);
    let delivered = 0;
    for (const entry of Array.from(set)) {
      if (!set.has(entry)) continue;
      delivered += 1;
      try {
        entry.callback(event === resizeEvent ? undefined : { event: event, payload: payload });
      } catch (error) {
        setTimeout(function () {
          throw error;
        });
      }
    }
    return delivered;
  }

  function chosenPath(answer) {
    if (Array.isArray(answer)) return answer.length > 0 ? answer[0] : null;
    return answer === undefined ? null : answer;
  }

  const shell = freeze({
    windowLabel: windowLabel,
    invoke: invoke,
    listen: listen,
    setTitle: function (title) {
      return invoke("shell:window|set_title", { title: String(title) }).then(function () {});
    },
    onWindowMovedOrResized: function (callback) {
      return listen(resizeEvent, function () {
        callback();
      });
    },
    openFileDialog: function (options) {
      const given = options || {};
      const args = {};
      if (given.title !== undefined) args.title = given.title;
      if (given.filters !== undefined) args.filters = given.filters;
      return invoke("shell:dialog|open", args).then(chosenPath);
    },
    saveFileDialog: function (options) {
      const given = options || {};
      const args = {};
      if (given.title !== undefined) args.title = given.title;
      if (given.defaultPath !== undefined) args.defaultPath = given.defaultPath;
      if (given.filters !== undefined) args.filters = given.filters;
      return invoke("shell:dialog|save", args).then(chosenPath);
    },
    popupMenu: function (items, x, y) {
      const menu = Array.from(items || [], function (item) {
        return { id: String(item.id), text: String(item.label), enabled: item.enabled !== false };
      });
      return invoke("shell:menu|popup", { items: menu, x: x, y: y }).then(function (choice) {
        return choice === undefined ? null : choice;
      });
    },
  });

  defineProperty(window, "__ZELO_SHELL__", { value: shell, enumerable: false });
  defineProperty(window, "__ZELO_SHELL_EVENT__", { value: deliver, enumerable: false });
})
