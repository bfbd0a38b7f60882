// Opens links meant for a new window (target "_blank", or a primary click
// with the Meta key held, which opens in the background) as a new tab of
// this window. Other clicks keep the engine's behaviour.
(function () {
  "use strict";
  const shell = window.__ZELO_SHELL__;

  function linkAddress(link) {
    const href = link.href;
    if (typeof href === "string") return href;
    // An SVG link's href is an animated string.
    return new URL(link.getAttribute("href"), document.baseURI).href;
  }

  document.addEventListener(
    "click",
    function (event) {
      window.__ZELO_LINK_HOOK__ = true;
      const target = event.target;
      const link = target instanceof Element ? target.closest("a[href]") : null;
      if (!link || event.button !== 0) return;
      if (link.getAttribute("target") !== "_blank" && !event.metaKey) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      window.__ZELO_LINK_RESULT__ = "pending";
      const background = event.metaKey === true;
      Promise.resolve()
        .then(function () {
          return shell.invoke("open_link_in_new_tab", { url: linkAddress(link), background: background });
        })
        .then(
          function () {
            window.__ZELO_LINK_RESULT__ = "opened";
          },
          function (error) {
            window.__ZELO_LINK_RESULT__ = String(error);
            console.error(error);
          },
        );
    },
    true,
  );
})();
