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
  ${tabModelSource}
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

// The tab list of one window as the back end keeps it, for the tab commands the UI sends.
const tabModelSource = `
  const tabModel = config.tabs && (() => {
    let counter = 100;
    const state = { tabs: [], activeTabId: config.tabs.activeTabId ?? "", closed: [] };
    const record = (fields) => ({
      id: fields.id, windowLabel: config.windowLabel, url: fields.url ?? "", title: fields.title ?? "",
      loading: fields.loading ?? false, canGoBack: false, canGoForward: false, active: false,
      private: fields.private ?? false, zoom: 1,
    });
    state.tabs = config.tabs.tabs.map(record);
    const snapshot = () => ({
      tabs: state.tabs.map((tab) => ({ ...tab, active: tab.id === state.activeTabId })),
      activeTabId: state.tabs.some((tab) => tab.id === state.activeTabId) ? state.activeTabId : "",
    });
    const changed = () => {
      const value = snapshot();
      test.emit("browser://tabs-changed", value);
      return value;
    };
    const find = (id) => {
      const tab = state.tabs.find((candidate) => candidate.id === id);
      if (!tab) throw "No tab with id " + id;
      return tab;
    };
    const commands = {
      get_browser_state: () => snapshot(),
      create_tab: (args) => {
        const tab = record({ id: "tab-" + ++counter, private: args.private === true });
        state.tabs.push(tab);
        state.activeTabId = tab.id;
        return changed();
      },
      select_tab: (args) => {
        state.activeTabId = find(args.tabId).id;
        return changed();
      },
      close_tab: (args) => {
        const tab = find(args.tabId);
        const index = state.tabs.indexOf(tab);
        state.tabs.splice(index, 1);
        if (!tab.private) state.closed.unshift(tab);
        if (state.activeTabId === tab.id) state.activeTabId = (state.tabs[index] ?? state.tabs[index - 1])?.id ?? "";
        if (state.tabs.length === 0) return commands.create_tab({});
        return changed();
      },
      reopen_closed_tab: () => {
        const tab = state.closed.shift();
        if (!tab) throw "There is no recently closed tab";
        const reopened = { ...tab, id: "tab-" + ++counter };
        state.tabs.push(reopened);
        state.activeTabId = reopened.id;
        return changed();
      },
      reorder_tabs: (args) => {
        const ids = args.tabIds;
        const same = ids.length === state.tabs.length && new Set(ids).size === ids.length && ids.every((id) => state.tabs.some((tab) => tab.id === id));
        if (!same) throw "The new tab order does not match the open tabs";
        state.tabs = ids.map((id) => find(id));
        return changed();
      },
      cycle_tab: (args) => {
        const order = (args.orderedTabIds ?? state.tabs.map((tab) => tab.id)).filter((id, index, all) => all.indexOf(id) === index);
        if (order.length === 0) return snapshot();
        const at = order.indexOf(state.activeTabId);
        const step = args.backwards ? -1 : 1;
        state.activeTabId = order[(at + step + order.length) % order.length];
        return changed();
      },
      navigate: (args) => {
        const tab = find(args.tabId);
        tab.url = args.url;
        tab.title = args.url;
        changed();
        return null;
      },
    };
    return { handles: (command) => command in commands, run: (command, args) => commands[command](args ?? {}), state };
  })();
  Object.defineProperty(window, "__zeloTabs", { value: tabModel });
`;
