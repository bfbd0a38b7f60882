// The shared stylesheet comes first, so that the regions' own stylesheets build on it.
import "./styles/index.css";
import { StrictMode, type ReactElement } from "react";
import { createRoot } from "react-dom/client";
import { probeSystemFontSizes } from "./bridge/fontSizes";
import { pageForQuery } from "./routing";
import { TreeDemoPage } from "./demo/TreeDemoPage";
import { AddressSuggestionsPage } from "./suggestions/AddressSuggestionsPage";
import { BrowserWindowUi } from "./window/BrowserWindowUi";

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
  createRoot(rootElement).render(<StrictMode>{chosenPage()}</StrictMode>);
}
