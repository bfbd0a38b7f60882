// Counts the matches of a query in the page's visible text (case-insensitive,
// without overlap, never across two text nodes), selects the next match in
// the given direction and evaluates to the count. Called with the query and
// the direction.
(function (query, backwards) {
  "use strict";
  if (query === "") return 0;
  const needle = query.toLocaleLowerCase();
  const skipped = 'script, style, noscript, template, [hidden], [aria-hidden="true"]';
  let count = 0;
  // A document without a body has nothing to walk: creating the walker
  // throws, and the find fails instead of answering a count.
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || parent.closest(skipped)) continue;
    const text = (node.nodeValue || "").toLocaleLowerCase();
    for (let at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + needle.length)) {
      count += 1;
    }
  }
  window.find(query, false, backwards, true, false, false, false);
  return count;
})
