// The shared stylesheet comes first, so that the regions' own stylesheets build on it.
import "./styles/index.css";
import { StrictMode, type ReactElement } from "react";
import { createRoot } from "react-dom/client";
import { probeSystemFontSizes } from "./bridge/fontSizes";
import { pageForQuery } from "./routing";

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

// Each document loads only the code of its own page, and renders once it is there: a page
// behind React.lazy and Suspense would only be revealed 300 ms after the empty fallback was
// committed, whenever its code arrived.
async function loadPage(): Promise<ReactElement> {
  switch (page) {
    case "address-suggestions": {
      const { AddressSuggestionsPage } = await import("./suggestions/AddressSuggestionsPage");
      return <AddressSuggestionsPage />;
    }
    case "tree": {
      const { TreeDemoPage } = await import("./demo/TreeDemoPage");
      return <TreeDemoPage />;
    }
    case "browser": {
      const { BrowserWindowUi } = await import("./window/BrowserWindowUi");
      return <BrowserWindowUi />;
    }
  }
}

const rootElement = document.getElementById("root");
if (rootElement) {
  const root = createRoot(rootElement);
  loadPage().then(
    (element) => root.render(<StrictMode>{element}</StrictMode>),
    (error: unknown) => console.error(error),
  );
}
