// The page side of the shell in every webview: defines `window.__ZELO_SHELL__`
// before any script of the page runs. Its members are the contract with the
// front end's bridge (ui/src/bridge/desktopShell.ts); change both together.
// In website tabs the same object carries the page commands; the capability
// table decides what each webview may call.
//
// The shell injects this function into the top frame only and calls it with
// the webview's label. The message handler that reaches the shell lives in
// an isolated script world, out of the page's reach: a call travels as text
// in a DOM event to the shell's relay there (bridge_relay.js), which checks
// its size and posts it, and the answer comes back the same way. Arguments
// travel as their JSON text, or a typed array as its bytes. Events arrive
// through `__ZELO_SHELL_EVENT__(event, payloadJson)`, which the shell calls
// with the event name and the payload's JSON text as arguments. A popup's
// page learns what to show only through events, and the first ones may come
// while it is still starting: with `keepEarlyEvents` the latest payload of
// each event that found no listener goes to the first listener that comes.
(function (windowLabel, keepEarlyEvents) {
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
  const answers = new Map();
  const resizeEvent = "zelo-shell://window-moved-or-resized";
  let nextCallId = 1;

  // A typed array's bytes as a string of char codes 0 to 255, or null for
  // any other value. Most calls pass a plain object, which is told apart
  // without the getters throwing for it.
  function bytesOf(value) {
    if (!isView(value)) return null;
    let buffer, offset, length;
    try {
      buffer = apply(bufferOf, value, []);
      offset = apply(byteOffsetOf, value, []);
      length = apply(byteLengthOf, value, []);
    } catch (error) {
      return null;
    }
    const bytes = new Bytes(buffer, offset, length);
    let text = "";
    for (let at = 0; at < length; at += 8192) {
      text += apply(fromCharCode, null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  // The call as the relay reads it: "<id>,<kind>,<name length>:<name>" and
  // the arguments' JSON text (kind "json") or their bytes ("bytes").
  function encodeCall(id, name, args) {
    const bytes = bytesOf(args);
    if (bytes !== null) return id + ",bytes," + name.length + ":" + name + bytes;
    let text;
    try {
      text = stringify(args === undefined ? {} : args);
    } catch (error) {
      // A cycle, a BigInt, a getter that throws.
    }
    if (typeof text !== "string") throw "The arguments of " + name + " are not JSON";
    return id + ",json," + name.length + ":" + name + text;
  }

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

  function invoke(command, args) {
    try {
      const name = String(command);
      const id = nextCallId++;
      const call = encodeCall(id, name, args);
      return new Promise(function (resolve) {
        answers.set(id, resolve);
        apply(dispatchEvent, window, [new CallEvent("zelo-shell-call", { detail: call })]);
      }).then(function (reply) {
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
