// Keeps every error and unhandled rejection of the page as text in
// `window.__ZELO_TEST_ERRORS__`, so a test can read what went wrong.
(function () {
  "use strict";
  const errors = [];
  window.__ZELO_TEST_ERRORS__ = errors;
  window.addEventListener("error", function (event) {
    errors.push(String(event.message));
  });
  window.addEventListener("unhandledrejection", function (event) {
    errors.push(String(event.reason));
  });
})();
