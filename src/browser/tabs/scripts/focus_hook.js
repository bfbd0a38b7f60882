// Tells the browser that the page was focused or pressed, so the tab can
// become its window's active tab. While one focus request is on its way,
// further focus events send nothing; every pointer press is sent.
(function () {
  "use strict";
  let pending = false;

  function settle() {
    pending = false;
  }

  function request(pointerDown) {
    const shell = window.__ZELO_SHELL__;
    if (!shell || typeof shell.invoke !== "function") return;
    if (pending && !pointerDown) return;
    pending = true;
    shell.invoke("focus_browser_tab", { pointerDown: pointerDown }).then(settle, settle);
  }

  window.addEventListener("focus", function () {
    request(false);
  });
  document.addEventListener(
    "pointerdown",
    function () {
      request(true);
    },
    true,
  );
})();
