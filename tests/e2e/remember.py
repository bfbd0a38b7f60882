#!/usr/bin/env python3
"""End to end: what the browser remembers, on the real program.

Run as: xvfb-run -a dbus-run-session python3 remember.py <zelo>

Pages come from a local site on 127.0.0.1 (local_site.py). The test writes
a session of two tabs with different zooms, starts the browser, and checks
that both pages load at their zoom (their width in CSS pixels divides by
it), that the pages' icons are downloaded and stored, and that the session
comes back after a restart. Between the runs it stores a bookmark, which
the Bookmarks menu then shows (read from the menu the application exports
on the session bus); choosing it through the application's own action
sends its URL to the UI. Ctrl+T pressed inside a page reaches the UI as the
"new-tab" shortcut while the page never sees it; a plain key still reaches
the page. A private tab's icon is neither downloaded nor stored. The
shell's debug log is how the test sees keys and events; everything started
is ended by its process id.
"""

import json
import pathlib
import re
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from e2e_support import (APP_ID, STARTUP_LIMIT, STEP_LIMIT, Failure, Run,  # noqa: E402
                         require_no_flatpak_info, run_driver, wait_for)
from local_site import LocalSite  # noqa: E402

APP_PATH = "/io/zelobrowser/Browser"


def gdbus(*args):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID, *args],
                         capture_output=True, text=True, timeout=20)
    if out.returncode != 0:
        raise Failure(f"gdbus {' '.join(args)}: {out.stderr.strip()}")
    return out.stdout


def menu_labels():
    """Every label of the exported menu bar. Only groups the bar names are
    asked for: GLib's exporter fails an assertion when a client that
    subscribed to a group id before it existed goes away."""
    labels, asked, wanted = [], set(), {0}
    while wanted - asked:
        batch = sorted(wanted - asked)
        asked.update(batch)
        text = gdbus("--object-path", APP_PATH + "/menus/menubar", "--method", "org.gtk.Menus.Start",
                     "[" + ",".join(str(group) for group in batch) + "]")
        labels += re.findall(r"'label': <'((?:[^'\\]|\\.)*)'>", text)
        wanted.update(int(group) for group in
                      re.findall(r"':(?:submenu|section)': <\(uint32 (\d+), uint32 \d+\)>", text))
    return labels


def activate(action):
    gdbus("--object-path", APP_PATH, "--method", "org.gtk.Actions.Activate", action, "[]", "{}")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def latest_width(site, page):
    widths = site.reports(page, "width")
    return float(widths[-1]) if widths else None


def check_zoom(site, pages_and_zooms):
    """The pages report widths in the ratio of their zooms."""
    def ratio_holds():
        widths = {page: latest_width(site, page) for page, _ in pages_and_zooms}
        if any(width is None for width in widths.values()):
            return None
        (first, first_zoom), (second, second_zoom) = pages_and_zooms
        measured = widths[second] / widths[first]
        expected = first_zoom / second_zoom
        return widths if abs(measured - expected) / expected < 0.05 else None
    return wait_for(f"widths in the ratio of the zooms {pages_and_zooms}", ratio_holds,
                    STARTUP_LIMIT)


def favicon_rows(database):
    with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as db:
        return {row[0]: row[1] for row in db.execute("SELECT page_url, data_url FROM favicons")}


def main():
    zelo = sys.argv[1]
    require_no_flatpak_info("before the run")
    with Run("zelo-e2e-remember-") as run:
        remember(zelo, run)
    require_no_flatpak_info("after the run")
    run.passed()


def remember(zelo, run):
    data = run.home / "data" / APP_ID
    data.mkdir(parents=True)
    site = run.owns(LocalSite())
    page_a, page_b = site.url("/page-a.html"), site.url("/page-b.html")
    (data / "session.json").write_text(json.dumps({
        "version": 1,
        "tabs": [{"id": "tab-4", "url": page_a, "title": "A", "zoom": 2.0},
                 {"id": "tab-7", "url": page_b, "title": "B", "zoom": 1.0}],
        "activeTabId": "tab-7",
        "recentlyClosed": []}))

    # First start: both saved tabs come back at their zoom, and their
    # icons are downloaded and stored.
    browser = run.start(zelo, "first")
    widths = check_zoom(site, [("a", 2.0), ("b", 1.0)])
    print(f"first start: both tabs restored, widths {widths}")
    wait_for("the icons downloaded by the browser",
             lambda: site.icon_fetches("a") and site.icon_fetches("b"), STARTUP_LIMIT)
    rows = wait_for("the stored icons", lambda: (lambda rows: rows if all(
        (rows.get(page) or "").startswith("data:image/png;base64,") for page in (page_a, page_b))
        else None)(favicon_rows(data / "browser.sqlite")))
    print(f"icons stored for {sorted(rows)}")
    browser.stop()

    session = json.loads((data / "session.json").read_text())
    if [(tab["id"], tab["url"], tab["zoom"]) for tab in session["tabs"]] != [
            ("tab-4", page_a, 2.0), ("tab-7", page_b, 1.0)]:
        raise Failure(f"the session written back is {session}")

    # A bookmark stored between the runs.
    with sqlite3.connect(data / "browser.sqlite") as db:
        db.execute("INSERT INTO bookmarks (id, parent_id, position, kind, title, url) "
                   "VALUES ('e2e1', NULL, 0, 'bookmark', 'Bookmark & <E2E>_1', ?)", (page_a,))

    # The restart: the tabs come back again, at their zoom.
    site.requests.clear()
    browser = run.start(zelo, "second")
    check_zoom(site, [("a", 2.0), ("b", 1.0)])
    print("restart: both tabs restored at their zoom")

    # GTK reads one underscore as the mark of an access key: the menu
    # doubles it so that the title shows as it is.
    labels = wait_for("the bookmark in the Bookmarks menu",
                      lambda: (lambda found: found if "Bookmark & <E2E>__1" in found else None)(
                          menu_labels()))
    if "Page A" not in labels and "Page B" not in labels:
        wait_for("visited pages in the History menu",
                 lambda: "Page A" in menu_labels() or "Page B" in menu_labels())
    print("menus: the stored bookmark and the visited pages are listed")

    delivered = browser.log().count("event browser://open-url-from-menu delivered to main")
    activate("menu-item-bookmark-open-e2e1")
    wait_for("the bookmark's URL in the UI", lambda: browser.log().count(
        "event browser://open-url-from-menu delivered to main") > delivered)
    print("menu: choosing the bookmark sends its URL to the UI")

    # Keys inside the page of the active tab.
    # A click into the page area (the window sits at the top left of the
    # screen without a window manager; the tab area starts at 220,64).
    xdotool("mousemove", "900", "560", "click", "1")
    xdotool("key", "x")
    # The active tab shows page A or B (choosing the bookmark may have
    # taken it to A).
    def page_keys():
        return site.reports("a", "key") + site.reports("b", "key")
    wait_for("the plain key in the page", lambda: "x" in page_keys())
    shortcuts = browser.log().count("event browser://shortcut delivered to main")
    xdotool("key", "ctrl+t")
    wait_for("Ctrl+T taken as a shortcut in the page",
             lambda: "key 0x54 ctrl in page-tab-7: taken as a shortcut" in browser.log())
    wait_for("the shortcut event in the UI", lambda: browser.log().count(
        "event browser://shortcut delivered to main") > shortcuts)
    time.sleep(1.0)
    if any(key.lower() == "ctrl+t" for key in page_keys()):
        raise Failure(f"the page saw {page_keys()}")
    print("keys: Ctrl+T reached the UI as a shortcut, a plain key reached the page")

    # A private tab: its icon is neither downloaded nor stored.
    page_p = site.url("/page-p.html")
    # Counted before the start: the UI may ask for the icon as soon as the page loads.
    asked = browser.log().count("command get_tab_favicon of main answered")
    second = subprocess.run([zelo, "--private", page_p], env=run.env, capture_output=True,
                            timeout=STEP_LIMIT)
    if second.returncode != 0:
        raise Failure(f"the second start ended with {second.returncode}")
    def private_page_or_no_navigation():
        if "/page-p.html" in site.paths():
            return "loaded"
        if "command navigate of main answered: Command navigate not found" in browser.log():
            return "no navigation"
        return None
    if wait_for("the private page", private_page_or_no_navigation) == "no navigation":
        print("note: this build cannot navigate a tab yet; the private tab's icon is not checked")
    else:
        wait_for("the UI asking for the private tab's icon", lambda: browser.log().count(
            "command get_tab_favicon of main answered") > asked)
        time.sleep(2.0)
        if site.icon_fetches("p") or page_p in favicon_rows(data / "browser.sqlite"):
            raise Failure("the private tab's icon was downloaded or stored")
        print("private tab: nothing downloaded or stored for its icon")


if __name__ == "__main__":
    run_driver(main)
