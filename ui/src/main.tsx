// The shared stylesheet comes first, so that the regions' own stylesheets build on it.
import "./styles/index.css";
import { lazy, StrictMode, Suspense, type ReactElement } from "react";
import { createRoot } from "react-dom/client";
import { probeSystemFontSizes } from "./bridge/fontSizes";
import { pageForQuery } from "./routing";

// Each document loads only the code of its own page.
const TreeDemoPage = lazy(() => import("./demo/TreeDemoPage").then((module) => ({ default: module.TreeDemoPage })));
const AddressSuggestionsPage = lazy(() =>
  import("./suggestions/AddressSuggestionsPage").then((module) => ({ default: module.AddressSuggestionsPage })),
);
const BrowserWindowUi = lazy(() => import("./window/BrowserWindowUi").then((module) => ({ default: module.BrowserWindowUi })));

const page = pageForQuery(window.location.search);
// Lets the stylesheet give the popup a transparent document and the demo its own design.
document.documentElement.dataset.page = page;

// Runs once the module has finished loading. A size the engine reports in another unit only
// leaves the default sizes in place; the page renders either way.
queueMicrotask(() => {
  try {
    probeSystemFontSizes();
  } catch (error) {
    console.warn(error);
  }
});

function chosenPage(): ReactElement {
  switch (page) {
    case "address-suggestions":
      return <AddressSuggestionsPage />;
    case "tree":
      return <TreeDemoPage />;
    case "browser":
      return <BrowserWindowUi />;
  }
}

const rootElement = document.getElementById("root");
if (rootElement) {
  createRoot(rootElement).render(
    <StrictMode>
      <Suspense fallback={null}>{chosenPage()}</Suspense>
    </StrictMode>,
  );
}
