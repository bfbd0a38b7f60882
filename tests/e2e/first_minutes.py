#!/usr/bin/env python3
"""A person's first minutes with the real browser, driven by real pointer and
key input.

Run as: xvfb-run -a dbus-run-session python3 first_minutes.py <zelo>

Pages come from a local site on 127.0.0.1 (local_site.py), each painted in a
colour of its own. The person clicks the address field, types addresses,
opens, switches, closes and reopens tabs with the mouse and the shortcut
keys, bookmarks a page with the star, finds a word in it, looks at the
bookmarks and the history, browses in a private tab and quits with Ctrl+Q;
the next start shows the same tabs again. After Ctrl+T, Ctrl+Shift+N and
"+ Tab" the person types the address straight away, without clicking the
field or pressing Ctrl+L: it must land in the new tab's address field (whose
focus ring the test waits for, as a person looks for it before typing).
With more tabs than the sidebar shows, the newest one's row is in view and
its close button closes it.
Input goes through XTEST
(xdotool); what the person sees is checked on screenshots of the virtual
display (the colour of the page area), and what the browser keeps in its
data folder. Screenshots are kept as PNG files in the run's folder, which is
printed when a step fails (and kept after a pass when ZELO_E2E_KEEP is set).
"""

import json
import pathlib
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import screen  # noqa: E402
from e2e_support import (STARTUP_LIMIT, BrowserProcess, Failure, Run, run_driver,  # noqa: E402
                         wait_for, wait_ui_shown, window_geometry)
from local_site import LocalSite  # noqa: E402

COLOURS = {"alpha": "#2e7d32", "beta": "#1565c0", "walk": "#ad1457", "gamma": "#6a1b9a"}

# Points of the window the person clicks, from its top left corner.
ADDRESS_FIELD = (690, 55)
# The column of the address form's top edge, where its focus ring shows in
# the accent colour while the field has the keyboard.
ADDRESS_RING = (690, range(28, 48))
ACCENT = (184, 74, 12)
NEW_TAB = (63, 128)
STAR = (1024, 55)
TABS_VIEW = (64, 90)
BOOKMARKS_VIEW = (174, 90)
FIRST_TAB_ROW = (110, 209)
ROW_HEIGHT = 36
# The tab list's right edge at the sidebar's default width, and how far down
# its rows reach.
TAB_LIST_RIGHT = 237
TAB_LIST_BOTTOM = 765
# A point of the page area, far from anything the page or the UI draws.
PAGE_POINT = (1000, 700)


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def key(*names):
    xdotool("key", "--clearmodifiers", *names)
    time.sleep(0.3)


class Browser(BrowserProcess):
    """One start of the real program, its log and screenshots of its window."""

    def __init__(self, zelo, env, log_path, args=()):
        super().__init__(zelo, env, log_path, args)
        self.work = log_path.parent
        self.name = log_path.stem
        self.home = pathlib.Path(env["HOME"])
        self.shots = 0
        self.geometry = None

    def answered(self, command):
        return self.log().count(f"command {command} of main answered: ok")

    def wait_answered(self, command, before):
        wait_for(f"{command} answered", lambda: self.answered(command) > before)

    def wait_ready(self):
        """Waits for the last of the UI's start-up calls and for the window
        to show the UI."""
        wait_for("the UI's first state", lambda: self.answered("get_browser_state"), STARTUP_LIMIT)
        wait_for("the UI's downloads", lambda: self.answered("get_downloads"), STARTUP_LIMIT)
        self.geometry = wait_for("the browser window", window_geometry)
        wait_ui_shown(self.work, self.geometry)

    def screenshot(self, label):
        self.shots += 1
        png = self.work / f"{self.name}-{self.shots:02d}-{label}.png"
        _, _, rows = screen.capture(self.work / "screen.xwd", png)
        return rows, png

    def at(self, point):
        return self.geometry[0] + point[0], self.geometry[1] + point[1]

    def click(self, point):
        x, y = self.at(point)
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.3)
        xdotool("click", "1")
        time.sleep(0.3)

    def wait_page(self, name, label):
        """Waits until the page area shows the page `name` paints."""
        wanted = rgb(COLOURS[name])
        seen = {}

        def shows():
            rows, seen["png"] = self.screenshot(label.replace(" ", "-"))
            seen["colour"] = screen.pixel(rows, *self.at(PAGE_POINT))
            return seen["colour"] == wanted

        try:
            wait_for(f"the page area to show {label}", shows, interval=0.5)
        except Failure:
            raise Failure(f"the page area shows {seen.get('colour')} instead of {wanted} for {label}; "
                          f"see {seen.get('png')}") from None
        print(f"{label}: shown ({seen['png'].name})")

    def wait_address_focused(self, label):
        """Waits until the address field shows its focus ring: the UI's page
        draws it only while it has the keyboard, so what the person types
        next goes into the field."""
        seen = {}

        def focused():
            rows, seen["png"] = self.screenshot(label.replace(" ", "-"))
            x, ys = ADDRESS_RING
            return any(screen.pixel(rows, *self.at((x, y))) == ACCENT for y in ys)

        try:
            wait_for(f"the address field to take the keyboard in {label}", focused, interval=0.5)
        except Failure:
            raise Failure(f"the address field does not have the keyboard in {label}; "
                          f"see {seen.get('png')}") from None

    def open_address(self, url):
        """Types an address into the focused address field, as a person
        would (without its scheme), and presses Enter."""
        before = self.answered("navigate")
        key("ctrl+a")
        xdotool("type", "--delay", "80", url.removeprefix("http://"))
        key("Return")
        self.wait_answered("navigate", before)

    def new_tab_typed(self, open_tab, url, name, label):
        """Opens a tab with `open_tab` (a key or a click) and types `url`
        straight away, without clicking the field or pressing Ctrl+L; the new
        tab must show the page `name`."""
        before = self.answered("create_tab")
        open_tab()
        self.wait_answered("create_tab", before)
        self.wait_address_focused(label)
        self.open_address(url)
        self.wait_page(name, label)

    def quit(self):
        key("ctrl+q")
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the browser did not end after Ctrl+Q") from None
        if self.process.returncode != 0:
            raise Failure(f"the browser ended with {self.process.returncode} after Ctrl+Q")


def database_rows(home, query, *arguments):
    databases = list(home.rglob("browser.sqlite"))
    if len(databases) != 1:
        raise Failure(f"expected one database in the data folder, found {databases}")
    connection = sqlite3.connect(f"file:{databases[0]}?mode=ro", uri=True)
    try:
        return connection.execute(query, arguments).fetchall()
    finally:
        connection.close()


def session_urls(home):
    sessions = list(home.rglob("session.json"))
    if len(sessions) != 1:
        raise Failure(f"expected one session.json in the data folder, found {sessions}")
    return [tab.get("url") for tab in json.loads(sessions[0].read_text()).get("tabs", [])]


def files_holding(folder, text):
    needle = text.encode()
    return [path for path in folder.rglob("*") if path.is_file() and needle in path.read_bytes()]


def first_run(browser, alpha, beta, walk):
    browser.screenshot("started")

    # An address typed into the field the person clicked.
    browser.click(ADDRESS_FIELD)
    browser.wait_address_focused("the clicked field")
    browser.open_address(alpha)
    browser.wait_page("alpha", "the typed page")

    # A second tab: Ctrl+T pressed while the page has the keyboard, and the
    # address typed straight away goes into the new tab's address field.
    browser.click(PAGE_POINT)
    browser.new_tab_typed(lambda: key("ctrl+t"), beta, "beta", "the second tab")
    browser.click(FIRST_TAB_ROW)
    browser.wait_page("alpha", "the first tab, its row clicked")
    browser.click((FIRST_TAB_ROW[0], FIRST_TAB_ROW[1] + ROW_HEIGHT))
    browser.wait_page("beta", "the second tab, its row clicked")
    key("ctrl+w")
    browser.wait_page("alpha", "the first tab after Ctrl+W closed the second")
    key("ctrl+shift+t")
    browser.wait_page("beta", "the second tab reopened with Ctrl+Shift+T")
    browser.click(FIRST_TAB_ROW)
    browser.wait_page("alpha", "the first tab again")

    # The star keeps the page as a bookmark, which the bookmarks view lists.
    browser.click(STAR)
    wait_for("the bookmark in the database",
             lambda: database_rows(browser.home, "SELECT title FROM bookmarks WHERE url = ?", alpha))
    browser.click(BOOKMARKS_VIEW)
    _, png = browser.screenshot("bookmarks")
    print(f"the bookmarks view: {png.name}")
    browser.click(TABS_VIEW)

    # Find in page: Ctrl+F opens the find bar, typing searches the page.
    before = browser.answered("find_in_page")
    key("ctrl+f")
    xdotool("type", "--delay", "80", "alpha")
    browser.wait_answered("find_in_page", before)
    time.sleep(0.5)
    _, png = browser.screenshot("find")
    print(f"the find bar: {png.name}")
    key("Escape")

    # The visit is in the history, which the View menu shows.
    wait_for("the visit in the history",
             lambda: database_rows(browser.home, "SELECT 1 FROM history_visits WHERE url = ?", alpha))
    before = browser.answered("get_history")
    browser.click((103, 12))
    browser.click((150, 40))
    browser.wait_answered("get_history", before)
    time.sleep(0.5)
    _, png = browser.screenshot("history")
    print(f"the history: {png.name}")
    key("Escape")

    # A private tab, opened right after the menu was used, browses to the
    # address typed straight away; nothing of it is kept.
    browser.new_tab_typed(lambda: key("ctrl+shift+n"), walk, "walk", "the private tab")


def close_button_of_active_row(browser, rows):
    """The centre of the close button's glyph: the only dark marks at the
    tab list's right edge, as the other rows show theirs on hover only."""
    right = browser.at((TAB_LIST_RIGHT, 0))[0]
    top, bottom = browser.at((0, FIRST_TAB_ROW[1] - ROW_HEIGHT))[1], browser.at((0, TAB_LIST_BOTTOM))[1]
    dark = [(x, y) for y in range(top, bottom) for x in range(right - 60, right - 2)
            if sum(screen.pixel(rows, x, y)) < 450]
    if not dark:
        return None
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def close_in_a_long_list(browser):
    """More tabs than the sidebar shows: the newest, active, is scrolled into
    view, and a click on its close button closes it (the list's scrollbar,
    which shows while the pointer is over the list, must not take it)."""
    for _ in range(17):
        before = browser.answered("create_tab")
        key("ctrl+t")
        browser.wait_answered("create_tab", before)
    time.sleep(1)
    rows, png = browser.screenshot("long-list")
    button = close_button_of_active_row(browser, rows)
    if button is None:
        raise Failure(f"the newest tab's row shows no close button in the long list; see {png}")
    xdotool("mousemove", str(button[0] - 80), str(button[1]))
    time.sleep(0.5)
    xdotool("mousemove", str(button[0]), str(button[1]))
    time.sleep(0.5)
    before = browser.answered("close_tab")
    xdotool("click", "1")
    try:
        browser.wait_answered("close_tab", before)
    except Failure:
        _, png = browser.screenshot("not-closed")
        raise Failure(f"a click on the close button at {button} closed no tab; see {png}") from None
    print("the newest row of a long tab list in view, and closed with its button")


def main():
    zelo = sys.argv[1]
    with Run("zelo-first-minutes-") as run:
        site = run.owns(LocalSite(COLOURS))
        alpha, beta, walk, gamma = (site.url(f"/page-{name}.html") for name in COLOURS)
        browser = run.start(zelo, "first", kind=Browser)
        browser.wait_ready()
        first_run(browser, alpha, beta, walk)
        browser.quit()
        print("quit with Ctrl+Q")

        urls = session_urls(run.home)
        if urls[:2] != [alpha, beta]:
            raise Failure(f"the session keeps {urls}, not the two normal tabs")
        holding = files_holding(run.home, walk)
        if holding:
            raise Failure(f"the private page's address is kept in {holding}")
        print("kept: the two normal tabs; the private page's address in no file")

        browser = run.start(zelo, "second", kind=Browser)
        browser.wait_ready()
        browser.wait_page("alpha", "the first tab after the restart")
        browser.click((FIRST_TAB_ROW[0], FIRST_TAB_ROW[1] + ROW_HEIGHT))
        browser.wait_page("beta", "the second tab after the restart")

        # "+ Tab": the address typed straight away goes into the new tab's field.
        browser.new_tab_typed(lambda: browser.click(NEW_TAB), gamma, "gamma", "the tab made with + Tab")
        close_in_a_long_list(browser)
    run.passed()


if __name__ == "__main__":
    run_driver(main)
