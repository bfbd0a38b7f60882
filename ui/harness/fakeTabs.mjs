// The tab list of one window as the back end keeps it, answering the tab commands the UI sends.
// Used by the harness's fake back end inside the page (as source text, so it must stay
// self-contained) and by the component tests directly.

/**
 * `config`: { windowLabel, tabs: [{ id, url, title, private?, loading? }], activeTabId };
 * `emit(event, payload)` delivers "browser://tabs-changed" like the back end does after a change.
 * Commands throw the back end's sentence when they fail.
 */
export function createTabModel(config, emit) {
  let counter = 100;
  const state = { tabs: [], activeTabId: config.activeTabId ?? "", closed: [] };
  const record = (fields) => ({
    id: fields.id,
    windowLabel: config.windowLabel,
    url: fields.url ?? "",
    title: fields.title ?? "",
    loading: fields.loading ?? false,
    canGoBack: false,
    canGoForward: false,
    active: false,
    private: fields.private ?? false,
    zoom: 1,
  });
  state.tabs = config.tabs.map(record);
  const snapshot = () => ({
    tabs: state.tabs.map((tab) => ({ ...tab, active: tab.id === state.activeTabId })),
    activeTabId: state.tabs.some((tab) => tab.id === state.activeTabId) ? state.activeTabId : "",
  });
  const changed = () => {
    const value = snapshot();
    emit("browser://tabs-changed", value);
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
      const same =
        Array.isArray(ids) &&
        ids.length === state.tabs.length &&
        new Set(ids).size === ids.length &&
        ids.every((id) => state.tabs.some((tab) => tab.id === id));
      if (!same) throw "The new tab order does not match the open tabs";
      state.tabs = ids.map((id) => find(id));
      return changed();
    },
    cycle_tab: (args) => {
      const listed = args.orderedTabIds ?? state.tabs.map((tab) => tab.id);
      const order = listed.filter((id, index) => listed.indexOf(id) === index);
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
  return {
    state,
    handles: (command) => Object.hasOwn(commands, command),
    run: (command, args) => commands[command](args ?? {}),
  };
}
