// Reports address changes that load no new document (history.pushState,
// history.replaceState, going back and forth between such entries, fragment
// changes) so the tab shows the address the page shows.
(function () {
  "use strict";
  const shell = window.__ZELO_SHELL__;
  let last = location.href;

  function report(kind) {
    const url = location.href;
    if (url === last) return;
    last = url;
    Promise.resolve()
      .then(function () {
        return shell.invoke("sync_page_url", { url: url, kind: kind });
      })
      .catch(function (error) {
        console.error("Could not sync browser URL", error);
      });
  }

  function wrap(name, kind) {
    const own = History.prototype[name];
    History.prototype[name] = function () {
      const result = own.apply(this, arguments);
      report(kind);
      return result;
    };
  }

  wrap("pushState", "push");
  wrap("replaceState", "replace");
  window.addEventListener("popstate", function () {
    report("traverse");
  });
  window.addEventListener("hashchange", function () {
    report("traverse");
  });
})();
