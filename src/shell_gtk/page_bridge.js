// The page side of the shell in every webview: defines `window.__ZELO_SHELL__`
// before any script of the page runs. Its members are the contract with the
// front end's bridge (ui/src/bridge/desktopShell.ts); change both together.
// In website tabs the same object carries the page commands; the capability
// table decides what each webview may call.
//
// The shell injects this function into the top frame only and calls it with
// the webview's label. A call reaches the shell's message handler one of two
// ways. In a webview that shows only the application's own pages (a window's
// UI, a popup), the shell injects the bridge into those pages alone and
// gives it the webview's secret: the bridge posts each call to the handler
// itself, with the secret that tells its calls from those of any frame
// inside the page. In a website tab the handler lives in an isolated script
// world, out of the page's reach: a call travels as text in a DOM event to
// the shell's relay there (bridge_relay.js), which checks its size and posts
// it, and the answer comes back the same way. Arguments travel as their JSON
// text, or a typed array as its bytes. Both ways answer with the same
// envelope text. Events arrive through `__ZELO_SHELL_EVENT__(event,
// payloadJson)`, which the shell calls with the event name and the payload's
// JSON text as arguments. A popup's page learns what to show only through
// events, and the first ones may come while it is still starting: with
// `keepEarlyEvents` the latest payload of each event that found no listener
// goes to the first listener that comes.
(function (windowLabel, keepEarlyEvents, secret) {
  "use strict";
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const apply = Reflect.apply;
  const fromCharCode = String.fromCharCode;
  const Bytes = Uint8Array;
  const isView = ArrayBuffer.isView;
  const typedArray = Object.getPrototypeOf(Uint8Array.prototype);
  const typedArrayGetter = (name) => Object.getOwnPropertyDescriptor(typedArray, name).get;
  const bufferOf = typedArrayGetter("buffer");
  const byteOffsetOf = typedArrayGetter("byteOffset");
  const byteLengthOf = typedArrayGetter("byteLength");
  const dispatchEvent = EventTarget.prototype.dispatchEvent;
  const addEventListener = EventTarget.prototype.addEventListener;
  const CallEvent = CustomEvent;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const listeners = new Map();
  const earlyEvents = new Map();
  const resizeEvent = "zelo-shell://window-moved-or-resized";

  // The bytes a typed array views, or null for any other value. Most calls
  // pass a plain object, which is told apart without the getters throwing
  // for it.
  function viewedBytes(value) {
    if (!isView(value)) return null;
    try {
      return new Bytes(apply(bufferOf, value, []), apply(byteOffsetOf, value, []),
                       apply(byteLengthOf, value, []));
    } catch (error) {
      return null;
    }
  }

  function argumentsJson(name, args) {
    let text;
    try {
      text = stringify(args === undefined ? {} : args);
    } catch (error) {
      // A cycle, a BigInt, a getter that throws.
    }
    if (typeof text !== "string") throw "The arguments of " + name + " are not JSON";
    return text;
  }

  // The bytes as a string of char codes 0 to 255: what survives the trip
  // to the shell, where a typed array would arrive as a plain object.
  function charCodesOf(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += apply(fromCharCode, null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  // The call as text, after its first field (the secret, or the relay's call
  // id): ",<kind>,<name length>:<name>" and the arguments' JSON text (kind
  // "json") or the bytes a typed array views, as char codes ("bytes").
  function callText(name, args) {
    const bytes = viewedBytes(args);
    if (bytes !== null) return ",bytes," + name.length + ":" + name + charCodesOf(bytes);
    return ",json," + name.length + ":" + name + argumentsJson(name, args);
  }

  // Posts the call to the shell's handler behind the webview's secret.
  // Resolves with the envelope.
  function postingCalls(handler) {
    const postMessage = handler.postMessage;
    return function (name, args) {
      return apply(postMessage, handler, [secret + callText(name, args)]);
    };
  }

  // Hands the call to the relay behind a call id, and resolves with the
  // envelope the relay answers under that id.
  function relayedCalls() {
    const answers = new Map();
    let nextCallId = 1;
    apply(addEventListener, window, ["zelo-shell-answer", function (event) {
      const detail = event.detail;
      if (typeof detail !== "string") return;
      const lineEnd = detail.indexOf("\n");
      const id = Number(detail.slice(0, lineEnd));
      const answer = answers.get(id);
      if (lineEnd < 0 || answer === undefined) return;
      answers.delete(id);
      answer(detail.slice(lineEnd + 1));
    }]);
    return function (name, args) {
      const id = nextCallId++;
      const call = id + callText(name, args);
      return new Promise(function (resolve) {
        answers.set(id, resolve);
        apply(dispatchEvent, window, [new CallEvent("zelo-shell-call", { detail: call })]);
      });
    };
  }

  const sendCall =
    typeof secret === "string" ? postingCalls(window.webkit.messageHandlers.zelo) : relayedCalls();

  function messageOf(error) {
    return String(error && error.message ? error.message : error);
  }

  function openEnvelope(reply) {
    let envelope;
    try {
      envelope = parse(reply);
    } catch (error) {
      throw "The command answered with malformed JSON";
    }
    if (envelope && envelope.ok === true) return envelope.value;
    throw envelope && typeof envelope.error === "string" ? envelope.error : "The shell sent no answer";
  }

  function invoke(command, args) {
    try {
      return sendCall(String(command), args).then(openEnvelope, function (error) {
        throw messageOf(error);
      });
    } catch (error) {
      return Promise.reject(messageOf(error));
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
    if (earlyEvents.has(name)) {
      const payloadJson = earlyEvents.get(name);
      earlyEvents.delete(name);
      setTimeout(function () {
        deliver(name, payloadJson);
      });
    }
    return Promise.resolve(function unlisten() {
      set.delete(entry);
    });
  }

  function deliver(event, payloadJson) {
    const set = listeners.get(event);
    if (!set || set.size === 0) {
      if (keepEarlyEvents) earlyEvents.set(event, payloadJson);
      return 0;
    }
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
