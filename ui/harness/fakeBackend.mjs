import { createTabModel } from "./fakeTabs.mjs";

// The recording fake back end: an init script that defines window.__ZELO_SHELL__ before the page
// runs, as the desktop shell does. It records every call and lets the test emit events.
//
// From the test (page.evaluate):
//   window.__zeloTest.calls            every invoke as { command, args }
//   window.__zeloTest.answers[name]    { value } or { error } for a command (default: null)
//   window.__zeloTest.emit(name, payload)
//   window.__zeloTest.problems         CSP violations seen by the page
//   window.__zeloTabs.state            with the option `tabs`, the window's tab list as the fake
//                                      keeps it: the tab commands change it and emit
//                                      "browser://tabs-changed" like the back end (an entry in
//                                      `answers` still wins, e.g. to make a command fail)

/**
 * The script body; `options` is JSON data ({ windowLabel, answers, tabs }). `tabs` starts the
 * fake's tab list: { tabs: [{ id, url, title, private?, loading? }], activeTabId }.
 */
export function fakeBackendScript(options = {}) {
  const config = JSON.stringify({ windowLabel: "main", answers: {}, tabs: null, ...options });
  return `(() => {
  const config = ${config};
  const listeners = new Map();
  const test = {
    calls: [],
    answers: config.answers,
    problems: [],
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    listenerCount(event) {
      return (listeners.get(event) ?? new Set()).size;
    },
  };
  const subscribe = (event, handler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(handler);
    return Promise.resolve(() => listeners.get(event)?.delete(handler));
  };
  document.addEventListener("securitypolicyviolation", (e) => {
    test.problems.push("CSP violation: " + e.violatedDirective + " blocked " + (e.blockedURI || "inline"));
  });
  Object.defineProperty(window, "__zeloTest", { value: test });
  const tabModel = config.tabs && (${createTabModel.toString()})({ ...config.tabs, windowLabel: config.windowLabel }, test.emit);
  Object.defineProperty(window, "__zeloTabs", { value: tabModel });
  window.__ZELO_SHELL__ = {
    windowLabel: config.windowLabel,
    invoke(command, args) {
      test.calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      const answer = test.answers[command];
      if (answer && "error" in answer) return Promise.reject(answer.error);
      if (!answer && tabModel && tabModel.handles(command)) {
        try {
          return Promise.resolve(tabModel.run(command, args));
        } catch (error) {
          return Promise.reject(String(error));
        }
      }
      return Promise.resolve(answer ? answer.value : null);
    },
    listen: subscribe,
    setTitle(title) {
      test.calls.push({ command: "(setTitle)", args: { title } });
      return Promise.resolve();
    },
    onWindowMovedOrResized: (handler) => subscribe("(window-moved-or-resized)", handler),
    openFileDialog(options) {
      test.calls.push({ command: "(openFileDialog)", args: options });
      return Promise.resolve(test.answers["(openFileDialog)"]?.value ?? null);
    },
    saveFileDialog(options) {
      test.calls.push({ command: "(saveFileDialog)", args: options });
      return Promise.resolve(test.answers["(saveFileDialog)"]?.value ?? null);
    },
    popupMenu(items, x, y) {
      test.calls.push({ command: "(popupMenu)", args: { items, x, y } });
      return Promise.resolve(test.answers["(popupMenu)"]?.value ?? null);
    },
  };
})();`;
}

