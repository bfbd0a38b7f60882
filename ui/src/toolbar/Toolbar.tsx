import "./toolbar.css";
import { ArrowLeft, ArrowRight, Columns2, ExternalLink, RotateCw, Search, Settings, Shield, Star, X } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import { findBookmarkByUrl } from "../bookmarks/bookmarkModel";
import { errorText, invokeCommand } from "../bridge/backend";
import { QuietButton } from "../bridge/controls";
import { useBrowserWindow } from "../window/windowModel";
import { AddressField } from "./AddressField";
import { DownloadsPopover, DownloadsTrigger } from "./DownloadsPopover";
import { FindBar } from "./FindBar";

/** The modifier key named in tooltips on this platform. */
export const modifierName = "Ctrl";

const isWebAddress = (url: string) => url.startsWith("http://") || url.startsWith("https://");

/** What the security control tells the back end about the active page. */
export function pageSecurityInfo(url: string) {
  let origin = "";
  try {
    origin = new URL(url).origin;
  } catch {
    // An address that does not parse has no origin to show.
  }
  return { origin, secureHttps: url.startsWith("https:"), location: "unknown", camera: "unknown", microphone: "unknown", playingAudio: false };
}

function rectangleOf(element: Element) {
  const { x, y, width, height } = element.getBoundingClientRect();
  return { x, y, width, height };
}

/** The toolbar over the page area: navigation, address, bookmark star, find and the window's buttons. */
export function Toolbar() {
  const model = useBrowserWindow();
  const { activeTab, setMessage, operations } = model;
  const url = activeTab?.url ?? "";
  const [securityOpen, setSecurityOpen] = useState(false);
  const externalRequest = useRef(false);
  const externalButton = useRef<HTMLButtonElement | null>(null);
  const downloadsTrigger = useRef<HTMLButtonElement | null>(null);
  const { setDownloadsPopoverOpen } = model;
  const closeDownloadsPopover = useCallback(() => setDownloadsPopoverOpen(false), [setDownloadsPopoverOpen]);
  const bookmarked = url !== "" && findBookmarkByUrl(model.bookmarks.nodes, url) !== undefined;

  const toggleSecurity = async (button: HTMLButtonElement) => {
    try {
      const open = await invokeCommand<boolean>("toggle_page_security_popover", { anchor: rectangleOf(button), info: pageSecurityInfo(url) });
      setSecurityOpen(open === true);
    } catch (error) {
      setMessage(errorText(error));
    }
  };

  const openInAnotherBrowser = async () => {
    if (!isWebAddress(url) || !externalButton.current || externalRequest.current) return;
    externalRequest.current = true;
    try {
      await invokeCommand("get_external_browsers");
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      externalRequest.current = false;
    }
  };

  return (
    <header className="toolbar">
      <div className="toolbar-navigation" role="group" aria-label="Page navigation">
        <QuietButton className="toolbar-button" aria-label="Go back" title="Go back" disabled={!activeTab?.canGoBack} onClick={() => void operations.runTabCommand("go_back")}>
          <ArrowLeft size={17} />
        </QuietButton>
        <QuietButton className="toolbar-button" aria-label="Go forward" title="Go forward" disabled={!activeTab?.canGoForward} onClick={() => void operations.runTabCommand("go_forward")}>
          <ArrowRight size={17} />
        </QuietButton>
        {activeTab?.loading ? (
          <QuietButton className="toolbar-button reload-button" aria-label="Stop loading" title="Stop loading" onClick={() => void operations.runTabCommand("stop_loading")}>
            <X size={17} />
          </QuietButton>
        ) : (
          <QuietButton className="toolbar-button reload-button" aria-label="Reload" title="Reload" onClick={() => void operations.runTabCommand("reload")}>
            <RotateCw size={16} />
          </QuietButton>
        )}
      </div>

      <form className="address-form" onSubmit={(event) => void operations.submitAddress(event)}>
        <QuietButton
          className={securityOpen ? "address-security security-active" : "address-security"}
          aria-label="Page security and permissions"
          title="Page security and permissions"
          aria-expanded={securityOpen}
          disabled={url === ""}
          onClick={(event) => void toggleSecurity(event.currentTarget)}
        >
          <Shield size={15} />
        </QuietButton>
        <AddressField
          address={model.address}
          bookmarks={model.bookmarks.nodes}
          history={model.history}
          fieldRef={model.addressFieldRef}
          onPickSuggestion={(pick) => void operations.navigateActiveTab(pick)}
          nativePopup={model.desktopShell}
          setMessage={setMessage}
        />
        <QuietButton
          className={bookmarked ? "bookmark-toggle is-bookmarked" : "bookmark-toggle"}
          aria-label={bookmarked ? "Page bookmarked" : "Bookmark this page"}
          title={bookmarked ? "Page bookmarked" : "Bookmark this page"}
          aria-pressed={bookmarked}
          disabled={url === ""}
          onClick={operations.bookmarkActivePage}
        >
          <Star size={16} fill={bookmarked ? "currentColor" : "none"} />
        </QuietButton>
      </form>

      {model.findBarOpen ? (
        <FindBar activeTabId={activeTab?.id} fieldRef={model.findFieldRef} onClose={operations.closeFindBar} setMessage={setMessage} />
      ) : (
        <QuietButton className="toolbar-button" aria-label="Find in page" title={`Find in page (${modifierName}+F)`} onClick={operations.openFindBar}>
          <Search size={17} />
        </QuietButton>
      )}

      <div className="toolbar-actions">
        <QuietButton
          ref={externalButton}
          className="toolbar-button"
          aria-label="Open in another browser"
          title="Open in another browser"
          aria-haspopup="menu"
          disabled={!model.desktopShell || !isWebAddress(url)}
          onClick={() => void openInAnotherBrowser()}
        >
          <ExternalLink size={16} />
        </QuietButton>
        {model.split ? (
          <QuietButton className="toolbar-button" aria-label="Close split view" title="Close split view" onClick={() => void operations.closeSplitView()}>
            <Columns2 size={17} />
          </QuietButton>
        ) : null}
        <QuietButton className="toolbar-button" aria-label="Settings" title="Settings" onClick={() => void operations.openSettingsPage()}>
          <Settings size={17} />
        </QuietButton>
        <DownloadsTrigger
          downloads={model.downloads}
          open={model.downloadsPopoverOpen}
          triggerRef={downloadsTrigger}
          onToggle={() => operations.openDownloadsPopover(true)}
        />
      </div>
      {model.downloadsPopoverOpen ? (
        <DownloadsPopover
          downloads={model.downloads}
          triggerRef={downloadsTrigger}
          onClose={closeDownloadsPopover}
          onViewAll={() => void operations.openAllDownloadsPage()}
          setMessage={setMessage}
        />
      ) : null}
    </header>
  );
}
