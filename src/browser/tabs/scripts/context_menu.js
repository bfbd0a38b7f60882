// The browser's own context menu for web pages, shown instead of the
// engine's while `window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__` is true. It
// lives in a closed shadow root, so the page's styles and scripts cannot
// reach into it.
(function () {
  "use strict";
  const shell = window.__ZELO_SHELL__;
  const MARGIN = 4;

  const host = document.createElement("div");
  host.setAttribute("aria-hidden", "true");
  const root = host.attachShadow({ mode: "closed" });
  const style = document.createElement("style");
  style.textContent = `
    :host {
      all: initial;
      position: fixed;
      inset: 0;
      z-index: 2147483647;
      pointer-events: none;
      color-scheme: light dark;
    }
    .menu, .submenu {
      position: fixed;
      box-sizing: border-box;
      min-width: 190px;
      max-width: 300px;
      padding: 5px;
      border: 1px solid color-mix(in srgb, CanvasText 16%, transparent);
      border-radius: 9px;
      background: Canvas;
      color: CanvasText;
      box-shadow: 0 8px 28px rgba(0, 0, 0, 0.22);
      font: 13px system-ui, sans-serif;
      pointer-events: auto;
    }
    .submenu[hidden] {
      display: none;
    }
    button {
      display: block;
      box-sizing: border-box;
      width: 100%;
      padding: 7px 10px;
      border: 0;
      border-radius: 5px;
      background: transparent;
      color: inherit;
      font: inherit;
      text-align: left;
      white-space: nowrap;
    }
    button:hover, button:focus {
      outline: none;
      background: color-mix(in srgb, Highlight 18%, transparent);
    }
    .submenu-trigger {
      display: flex;
      align-items: center;
      justify-content: space-between;
    }
    .submenu-arrow {
      margin-left: 18px;
      color: color-mix(in srgb, CanvasText 58%, transparent);
    }
    .separator {
      height: 1px;
      margin: 4px 5px;
      background: color-mix(in srgb, CanvasText 14%, transparent);
    }
  `;
  root.appendChild(style);

  // The open menu: its element, the pointer position and its submenus.
  let open = null;

  function invoke(command, args) {
    return shell.invoke(command, args);
  }

  function linkAddress(link) {
    const href = link.href;
    if (typeof href === "string") return href;
    // An SVG link's href is an animated string.
    return new URL(link.getAttribute("href"), document.baseURI).href;
  }

  function attachHost() {
    const documentRoot = document.documentElement;
    if (documentRoot && host.parentNode !== documentRoot) documentRoot.appendChild(host);
  }

  function closeMenu() {
    if (!open) return;
    open.menu.remove();
    open = null;
    host.setAttribute("aria-hidden", "true");
  }

  function clamp(value, size, limit) {
    return Math.max(MARGIN, Math.min(value, limit - size - MARGIN));
  }

  function placeMenu(menu, x, y) {
    const box = menu.getBoundingClientRect();
    menu.style.left = clamp(x, box.width, window.innerWidth) + "px";
    menu.style.top = clamp(y, box.height, window.innerHeight) + "px";
  }

  function placeSubmenu(trigger, submenu) {
    const anchor = trigger.getBoundingClientRect();
    const box = submenu.getBoundingClientRect();
    let left = anchor.right + MARGIN;
    if (anchor.right + box.width + 2 * MARGIN > window.innerWidth) left = anchor.left - box.width - MARGIN;
    submenu.style.left = Math.max(MARGIN, left) + "px";
    submenu.style.top = clamp(anchor.top, box.height, window.innerHeight) + "px";
  }

  function copyWithSelection(text) {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.cssText = "position: fixed; top: 0; left: 0; opacity: 0;";
    (document.body || document.documentElement).appendChild(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }

  function copyText(text) {
    try {
      return navigator.clipboard.writeText(text).catch(function () {
        copyWithSelection(text);
      });
    } catch (error) {
      copyWithSelection(text);
      return undefined;
    }
  }

  function makeButton(label) {
    const button = document.createElement("button");
    button.type = "button";
    button.setAttribute("role", "menuitem");
    button.textContent = label;
    return button;
  }

  function makeSeparator() {
    const line = document.createElement("div");
    line.className = "separator";
    line.setAttribute("role", "separator");
    return line;
  }

  function showFailure(button, error) {
    button.textContent = "Failed: " + String(error);
    button.style.whiteSpace = "normal";
  }

  // Runs an item's action: a promise closes the menu once it resolves and
  // shows its failure on the item; any other action closes it at once.
  function runAction(button, action) {
    const state = open;
    let result;
    try {
      result = action();
    } catch (error) {
      showFailure(button, error);
      return;
    }
    if (result && typeof result.then === "function") {
      result.then(
        function () {
          if (open === state) closeMenu();
        },
        function (error) {
          showFailure(button, error);
        },
      );
    } else {
      closeMenu();
    }
  }

  function makeItem(entry) {
    const button = makeButton(entry.label);
    button.addEventListener("click", function () {
      runAction(button, entry.action);
    });
    return button;
  }

  // A trigger and its hidden submenu.
  function makeSubmenu(label, ariaLabel) {
    const trigger = document.createElement("button");
    trigger.type = "button";
    trigger.className = "submenu-trigger";
    trigger.setAttribute("role", "menuitem");
    trigger.setAttribute("aria-haspopup", "menu");
    trigger.setAttribute("aria-expanded", "false");
    const text = document.createElement("span");
    text.textContent = label;
    const arrow = document.createElement("span");
    arrow.className = "submenu-arrow";
    arrow.setAttribute("aria-hidden", "true");
    arrow.textContent = "\u203a";
    trigger.append(text, arrow);
    const submenu = document.createElement("div");
    submenu.className = "submenu";
    submenu.setAttribute("role", "menu");
    submenu.setAttribute("aria-label", ariaLabel);
    submenu.hidden = true;
    return { trigger: trigger, submenu: submenu };
  }

  function setExpanded(parts, expanded) {
    parts.submenu.hidden = !expanded;
    parts.trigger.setAttribute("aria-expanded", expanded ? "true" : "false");
  }

  function addTabFolders(state, url, folders) {
    const parts = makeSubmenu("Open Link in Tab Folder", "Open link in tab folder");
    for (const folder of folders) {
      const button = makeButton("Open Link in New Tab in \u201c" + folder.title + "\u201d");
      button.addEventListener("click", function () {
        invoke("open_link_in_tab_folder", { url: url, folderId: folder.id }).catch(function () {});
        closeMenu();
      });
      parts.submenu.appendChild(button);
    }
    parts.trigger.addEventListener("click", function () {
      const expanded = parts.submenu.hidden;
      setExpanded(parts, expanded);
      if (expanded) placeSubmenu(parts.trigger, parts.submenu);
    });
    parts.trigger.addEventListener("keydown", function (event) {
      if (event.key !== "ArrowRight") return;
      event.preventDefault();
      setExpanded(parts, true);
      placeSubmenu(parts.trigger, parts.submenu);
      const first = parts.submenu.querySelector("button");
      if (first) first.focus();
    });
    const first = state.menu.querySelector("button");
    first.after(makeSeparator(), parts.trigger);
    state.menu.appendChild(parts.submenu);
    state.submenus.push(parts);
    placeMenu(state.menu, state.x, state.y);
  }

  function addExternalBrowsers(state, url, browsers) {
    const parts = makeSubmenu("Open Link in Another Browser", "Open link in another browser");
    for (const browser of browsers) {
      const button = makeButton(String(browser.name));
      button.addEventListener("click", function () {
        invoke("open_in_external_browser", { browserId: browser.id, url: url }).then(
          function () {
            if (open === state) closeMenu();
          },
          function (error) {
            showFailure(button, error);
          },
        );
      });
      parts.submenu.appendChild(button);
    }
    parts.trigger.addEventListener("click", function () {
      setExpanded(parts, parts.submenu.hidden);
    });
    state.menu.append(parts.trigger, parts.submenu);
    state.submenus.push(parts);
  }

  // A page command's list; a failure or an empty answer is an empty list.
  function requestList(command) {
    return invoke(command).then(
      function (list) {
        return Array.isArray(list) ? list : [];
      },
      function () {
        return [];
      },
    );
  }

  function menuEntries(link, image, selection) {
    const entries = [];
    const separator = function () {
      if (entries.length > 0 && entries[entries.length - 1] !== null) entries.push(null);
    };
    if (link) {
      const url = linkAddress(link);
      entries.push(
        { label: "Open Link in Other Split", action: () => invoke("open_link_in_new_tab", { url: url, otherSplit: true }) },
        { label: "Open Link in New Tab", action: () => invoke("open_link_in_new_tab", { url: url }) },
        { label: "Open Link in New Window", action: () => invoke("open_link_in_new_window", { url: url }) },
        { label: "Copy Link Address", action: () => copyText(url) },
      );
    }
    if (image) {
      const source = image.currentSrc || image.src;
      if (link) separator();
      entries.push(
        { label: "Open Image in New Tab", action: () => invoke("open_link_in_new_tab", { url: source }) },
        { label: "Copy Image Address", action: () => copyText(source) },
      );
    }
    if (selection) {
      separator();
      entries.push({ label: "Copy", action: () => document.execCommand("copy") });
    }
    separator();
    entries.push(
      { label: "Back", action: () => history.back() },
      { label: "Forward", action: () => history.forward() },
      { label: "Reload", action: () => location.reload() },
    );
    separator();
    entries.push({ label: "Select All", action: () => document.execCommand("selectAll") });
    return entries;
  }

  window.addEventListener(
    "contextmenu",
    function (event) {
      if (!window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      closeMenu();

      const target = event.target instanceof Element ? event.target : null;
      const link = target ? target.closest("a[href]") : null;
      const image = target ? target.closest("img") : null;
      const selection = String(window.getSelection ? window.getSelection() : "").trim();

      const menu = document.createElement("div");
      menu.className = "menu";
      menu.setAttribute("role", "menu");
      for (const entry of menuEntries(link, image, selection)) {
        menu.appendChild(entry === null ? makeSeparator() : makeItem(entry));
      }
      const state = { menu: menu, x: event.clientX, y: event.clientY, submenus: [] };
      open = state;
      attachHost();
      root.appendChild(menu);
      host.setAttribute("aria-hidden", "false");
      placeMenu(menu, state.x, state.y);
      const first = menu.querySelector("button");
      if (first) first.focus({ preventScroll: true });

      if (link && shell && typeof shell.invoke === "function") {
        const url = linkAddress(link);
        requestList("get_tab_folders").then(function (folders) {
          if (folders.length > 0 && open === state) addTabFolders(state, url, folders);
        });
        requestList("get_external_browsers").then(function (browsers) {
          if (browsers.length > 0 && open === state) addExternalBrowsers(state, url, browsers);
        });
      }
    },
    true,
  );

  document.addEventListener(
    "pointerdown",
    function (event) {
      if (open && !event.composedPath().includes(host)) closeMenu();
    },
    true,
  );

  document.addEventListener(
    "keydown",
    function (event) {
      if (!open || event.key !== "Escape") return;
      // Escape on the trigger of a shown submenu only hides that submenu.
      const focused = root.activeElement;
      const shown = open.submenus.find(function (parts) {
        return !parts.submenu.hidden && parts.trigger === focused;
      });
      event.stopImmediatePropagation();
      if (shown) {
        event.preventDefault();
        setExpanded(shown, false);
        shown.trigger.focus();
      } else {
        closeMenu();
      }
    },
    true,
  );

  attachHost();
})();
