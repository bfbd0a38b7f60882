#!/usr/bin/env python3
"""What the browser shows over a web page, and the icons and internal tabs
a person meets, driven by real pointer and key input.

Run as: xvfb-run -a dbus-run-session python3 over_the_page.py <zelo>

The website view lies above the UI's own page, so everything the UI shows
over the page area must still be seen there. Pages come from a local site
(local_site.py), each painted in a colour of its own and with a solid icon
of another colour. The person types part of a visited address and clicks
the suggestion shown over the page; opens a tab's context menu with its
Split list over the page; sees each tab's own icon in its row and as a
pinned tab; and finds a Settings tab showing its page again after a
restart. Input goes through XTEST (xdotool); what the person sees is
checked on screenshots by colour, kept in the run's folder (after a pass
too when ZELO_E2E_KEEP is set). The virtual display has no compositor and
its root window does not show the browser's popups (menus, the suggestions
popup: windows with an alpha channel), so each screenshot pastes them in
where they are, as a desktop's compositor shows them.
"""

import pathlib
import re
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import screen  # noqa: E402
from e2e_support import Failure, Run, run_driver, wait_for  # noqa: E402
from first_minutes import ADDRESS_FIELD, FIRST_TAB_ROW, Browser, key, rgb, xdotool  # noqa: E402
from local_site import LocalSite  # noqa: E402

COLOURS = {"alpha": "#2e7d32", "beta": "#1565c0"}
ICONS = {"alpha": "#ff00aa", "beta": "#ffd600"}

SETTINGS_BUTTON = (1138, 55)
# The left edge of the page area, just right of the sidebar.
PAGE_LEFT = 242
# Where a suggestion row shows: under the address field, over the page.
SUGGESTIONS = (400, 86, 400, 40)
FIRST_SUGGESTION = (560, 108)
# From the point of a right click: the menu's "Pin" and "Split" items.
MENU_PIN = (40, 48)
MENU_SPLIT = (40, 168)
# The row of pinned tabs at the top of the sidebar.
PINNED_ROW = (8, 140, 220, 34)


def popup_windows():
    """(id, x, y) of the browser's popups shown on the screen now."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          timeout=20).stdout
    found = []
    for window, x, y in re.findall(r'(0x[0-9a-f]+) "zelo": \("zelo" "zelo"\)\s+\d+x\d+\+(-?\d+)\+(-?\d+)', tree):
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                              timeout=20).stdout
        if "IsViewable" in info and "Override Redirect State: yes" in info:
            found.append((window, int(x), int(y)))
    return found


def paste(rows, picture, x, y):
    """Copies a window's picture onto the screen's rows at (x, y)."""
    for line, row in enumerate(picture):
        if 0 <= y + line < len(rows):
            target = bytearray(rows[y + line])
            start = max(0, x)
            end = min(len(target) // 3, x + len(row) // 3)
            if start < end:
                target[start * 3:end * 3] = row[(start - x) * 3:(end - x) * 3]
            rows[y + line] = bytes(target)


def points_of(rows, region, colour):
    """How many points of (x, y, width, height) show `colour`."""
    x0, y0, width, height = region
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
               if screen.pixel(rows, x, y) == colour)


class PageBrowser(Browser):
    def screenshot(self, label):
        """The screen as a person sees it: the root window with the
        browser's popups pasted in."""
        self.shots += 1
        png = self.work / f"{self.name}-{self.shots:02d}-{label}.png"
        width, height, rows = screen.capture(self.work / "screen.xwd")
        for window, x, y in popup_windows():
            dump = self.work / "popup.xwd"
            with open(dump, "wb") as out:
                shown = subprocess.run(["xwd", "-id", window, "-silent"], stdout=out, timeout=30)
            if shown.returncode == 0:
                paste(rows, screen.read_xwd(dump)[2], x, y)
        screen.write_png(png, width, height, rows)
        return rows, png

    def region(self, region):
        x, y = self.at(region[:2])
        return x, y, region[2], region[3]

    def wait_screen(self, what, check, label, limit=30):
        """Waits until `check` (screenshot rows) holds; the last screenshot is
        named in the failure."""
        seen = {}

        def holds():
            rows, seen["png"] = self.screenshot(label)
            return check(rows)

        try:
            wait_for(what, holds, limit, interval=0.5)
        except Failure:
            raise Failure(f"{what}: not seen; see {seen.get('png')}") from None
        print(f"{what}: seen ({seen['png'].name})")

    def right_click(self, point):
        x, y = self.at(point)
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        xdotool("click", "3")
        time.sleep(0.5)

    def wait_icon(self, name, region, where):
        wanted = rgb(ICONS[name])
        self.wait_screen(f"the icon of {name} {where}",
                         lambda rows: points_of(rows, self.region(region), wanted) >= 100,
                         f"icon-{name}")


def suggestions_over_the_page(browser):
    """Typing part of a visited address shows its row over the green page;
    a click on the row opens it."""
    page = rgb(COLOURS["alpha"])
    browser.click(ADDRESS_FIELD)
    browser.wait_address_focused("the field before typing")
    key("ctrl+a")
    xdotool("type", "--delay", "80", "page-beta")

    def shown(rows):
        region = browser.region(SUGGESTIONS)
        covered = region[2] * region[3] - points_of(rows, region, page)
        return covered > 0.9 * region[2] * region[3] and screen.colour_count(rows, region) > 8

    browser.wait_screen("the suggestion over the page", shown, "suggestions")
    before = browser.log().count("command select_address_suggestion of address-suggestions-main answered: ok")
    browser.click(FIRST_SUGGESTION)
    wait_for("the popup to open the clicked row", lambda: browser.log().count(
        "command select_address_suggestion of address-suggestions-main answered: ok") > before)
    browser.wait_page("beta", "the page of the clicked suggestion")


def context_menu_over_the_page(browser):
    """The tab's context menu and its Split list reach over the page area:
    every point of them there shows the menu, none the page."""
    page = rgb(COLOURS["beta"])
    browser.right_click(FIRST_TAB_ROW)
    browser.click((FIRST_TAB_ROW[0] + MENU_SPLIT[0], FIRST_TAB_ROW[1] + MENU_SPLIT[1]))
    # The column just right of the sidebar, from the menu's top to the end of the Split list.
    column = (PAGE_LEFT + 2, FIRST_TAB_ROW[1] + 10, 8, 300)
    browser.wait_screen("the menu with its Split list over the page",
                        lambda rows: points_of(rows, browser.region(column), page) == 0
                        and screen.colour_count(rows, browser.region(column)) > 1,
                        "context-menu")
    key("Escape")
    browser.wait_screen("the whole page again once the menu closed",
                        lambda rows: points_of(rows, browser.region(column), page) == 8 * 300,
                        "menu-closed")


def first_run(browser, site):
    alpha, beta = site.url("/page-alpha.html"), site.url("/page-beta.html")
    browser.click(ADDRESS_FIELD)
    browser.wait_address_focused("the clicked field")
    browser.open_address(beta)
    browser.wait_page("beta", "the first page")
    tab_icon = (FIRST_TAB_ROW[0] - 100, FIRST_TAB_ROW[1] - 14, 40, 28)
    browser.wait_icon("beta", tab_icon, "in its tab row")
    browser.click(ADDRESS_FIELD)
    browser.open_address(alpha)
    browser.wait_page("alpha", "the second page")
    browser.wait_icon("alpha", tab_icon, "in its tab row, in place of the first page's")

    suggestions_over_the_page(browser)
    browser.wait_icon("beta", tab_icon, "in its tab row again")
    context_menu_over_the_page(browser)

    # Pinned, the tab shows its own icon in the row of pinned tabs.
    browser.right_click(FIRST_TAB_ROW)
    browser.click((FIRST_TAB_ROW[0] + MENU_PIN[0], FIRST_TAB_ROW[1] + MENU_PIN[1]))
    browser.wait_icon("beta", PINNED_ROW, "as a pinned tab")

    # Settings opens as a tab of its own, and is the active tab at the end.
    browser.click(SETTINGS_BUTTON)
    wait_settings(browser, "Settings opened")


def wait_settings(browser, label):
    """The page area shows the Settings page: many colours (its headings,
    cards and controls), not one blank colour and not a website."""
    area = (PAGE_LEFT + 60, 100, 700, 400)
    browser.wait_screen(f"the Settings page ({label})",
                        lambda rows: screen.colour_count(rows, browser.region(area)) > 20
                        and points_of(rows, browser.region(area), rgb(COLOURS["beta"])) == 0,
                        label.replace(" ", "-"))


def main():
    zelo = sys.argv[1]
    with Run("zelo-over-the-page-") as run:
        site = run.owns(LocalSite(COLOURS, ICONS))
        browser = run.start(zelo, "first", kind=PageBrowser)
        browser.wait_ready()
        first_run(browser, site)
        browser.quit()
        print("quit with Ctrl+Q")

        browser = run.start(zelo, "second", kind=PageBrowser)
        browser.wait_ready()
        wait_settings(browser, "after the restart")
        browser.wait_icon("beta", PINNED_ROW, "as a pinned tab after the restart")
    run.passed()


if __name__ == "__main__":
    run_driver(main)
