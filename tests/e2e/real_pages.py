#!/usr/bin/env python3
"""Real pages in the real browser, driven by real pointer and key input.

Run as: xvfb-run -a dbus-run-session python3 real_pages.py <zelo>

Pages come from a small site on 127.0.0.1 started here. The person opens a
page built of five frames (srcdoc, about:blank written by the page, data:,
blob: and http), each painting a colour of its own; clicks a button whose
handler calls window.open, which opens the page in a new foreground tab;
opens an address that cannot load and sees a page with words on it; pins a
tab, narrows the sidebar and clears browsing data from Settings, and after a
restart finds the pin and the width again; and, with a background tab whose
title ticks every second, opens and closes every menu of the menu bar and
still opens a tab with Ctrl+T. What the window shows is checked on
screenshots, kept in the run's folder when a step fails (and after a pass
when ZELO_E2E_KEEP is set).
"""

import http.server
import pathlib
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import screen  # noqa: E402
from e2e_support import Failure, Run, run_driver, wait_for  # noqa: E402
from first_minutes import (ADDRESS_FIELD, FIRST_TAB_ROW, PAGE_POINT,  # noqa: E402
                           Browser, key, rgb, xdotool)

COLOURS = {"srcdoc": "#c62828", "about": "#1565c0", "data": "#2e7d32", "blob": "#f9a825",
           "http": "#6a1b9a", "opened": "#00838f", "opener": "#ef6c00"}

FRAMES = """<!doctype html><title>Frames</title>
<body style="margin:0;background:#fff">
<script>
const paint = colour => `<body style="margin:0;background:${colour}"></body>`;
const frame = set => {
  const element = document.createElement('iframe');
  element.style.cssText = 'width:120px;height:120px;border:0;margin:8px';
  set(element);
  document.body.append(element);
};
frame(e => { e.srcdoc = paint('@srcdoc@'); });
frame(e => { e.src = 'about:blank'; e.onload = () => { e.contentDocument.body.style.cssText = 'margin:0;background:@about@'; }; });
frame(e => { e.src = 'data:text/html,' + encodeURIComponent(paint('@data@')); });
frame(e => { e.src = URL.createObjectURL(new Blob([paint('@blob@')], {type: 'text/html'})); });
frame(e => { e.src = '/framed'; });
</script>"""

PAGES = {
    "/frames": FRAMES.replace("@srcdoc@", COLOURS["srcdoc"]).replace("@about@", COLOURS["about"])
                     .replace("@data@", COLOURS["data"]).replace("@blob@", COLOURS["blob"]),
    "/framed": f'<!doctype html><body style="margin:0;background:{COLOURS["http"]}">',
    "/opener": ("<!doctype html><title>Opener</title>"
                f'<body style="margin:0"><button style="width:100vw;height:100vh;border:0;'
                f'background:{COLOURS["opener"]}" onclick="window.open(\'/opened\', \'_blank\')">open</button>'),
    "/opened": f'<!doctype html><title>Opened</title><body style="margin:0;background:{COLOURS["opened"]}">',
    "/ticking": ("<!doctype html><title>0</title><script>"
                 "let n = 0; setInterval(() => { document.title = String(++n); }, 1000);</script>"),
}

# The menu bar's titles, from the window's left edge; the second point of a
# menu closes it again (Escape).
MENU_BAR_Y = 12
# The sidebar's right edge at its default width, where its sizer lies.
SIZER = (237, 400)
NARROWER = 50
# Where the pinned row shows its hint while nothing is pinned.
PIN_HINT = (60, 158, 110, 16)
# A point of the sidebar's own background, and the Clear data button of the
# Settings page scrolled to its end.
SIDEBAR_INSIDE = (120, 600)
CLEAR_DATA = (1009, 384)
# Within the page area near its top left, where an error page writes.
PAGE_TEXT = (240, 80, 600, 160)


class Site:
    """The pages above on 127.0.0.1 at a free port."""

    def __init__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                body = PAGES.get(self.path.split("?")[0])
                self.send_response(200 if body else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                data = (body or "not here").encode()
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return self.origin + path

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def count_colour(rows, colour, region):
    x0, y0, width, height = region
    wanted = bytes(rgb(colour))
    return sum(rows[y][x * 3:x * 3 + 3] == wanted for y in range(y0, y0 + height) for x in range(x0, x0 + width))


class PagesBrowser(Browser):
    def page_region(self):
        x, y, width, height = self.geometry
        return x + 220, y + 64, width - 230, height - 74

    def wait_screen(self, what, label, check):
        """Waits until a screenshot passes `check(rows)`."""
        seen = {}

        def passes():
            rows, seen["png"] = self.screenshot(label)
            return check(rows)

        try:
            wait_for(what, passes, interval=0.5)
        except Failure:
            raise Failure(f"{what}: not seen; see {seen.get('png')}") from None
        print(f"{what}: seen ({seen['png'].name})")

    def type_address(self, url):
        self.click(ADDRESS_FIELD)
        self.wait_address_focused("the clicked field")
        self.open_address(url)

    def page_colour(self, name):
        return lambda rows: screen.pixel(rows, *self.at(PAGE_POINT)) == rgb(COLOURS[name])


def frames(browser, site):
    browser.type_address(site.url("/frames"))
    kinds = ["srcdoc", "about", "data", "blob", "http"]
    browser.wait_screen("each of the five frames painting its colour", "frames",
                        lambda rows: all(count_colour(rows, COLOURS[kind], browser.page_region()) > 5000
                                         for kind in kinds))


def window_open(browser, site):
    browser.type_address(site.url("/opener"))
    browser.wait_screen("the page with the button", "opener", browser.page_colour("opener"))
    browser.click(PAGE_POINT)
    browser.wait_screen("the opened page in a new foreground tab", "opened", browser.page_colour("opened"))


def refused(browser):
    key("ctrl+t")
    browser.wait_address_focused("the new tab for the refused address")
    browser.open_address("127.0.0.1:9")
    x, y, width, height = PAGE_TEXT
    region = (browser.geometry[0] + x, browser.geometry[1] + y, width, height)
    browser.wait_screen("a readable page for a refused address", "refused",
                        lambda rows: screen.colour_count(rows, region) > 8)


def pinned(browser):
    """The pinned row shows a tab instead of its "Drop tabs here to pin" hint."""
    x, y = browser.at(PIN_HINT[:2])
    return lambda rows: screen.colour_count(rows, (x, y, *PIN_HINT[2:])) <= 2


def narrowed(browser):
    """Just inside the sidebar's old edge the sidebar has ended."""
    inside, edge = browser.at(SIDEBAR_INSIDE), browser.at((SIZER[0] - 20, SIDEBAR_INSIDE[1]))
    return lambda rows: screen.pixel(rows, *inside) != screen.pixel(rows, *edge)


def question_window(browser):
    """The program's other top-level window (its question box) with the
    title of the browser window, or None: (id, title, width, height, x, y)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=20).stdout
    found = re.findall(r'(0x[0-9a-f]+) "([^"]*)": \("zelo" "zelo"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)
    main = next((entry for entry in found if tuple(int(v) for v in entry[4:6]) == browser.geometry[:2]
                 and tuple(int(v) for v in entry[2:4]) == browser.geometry[2:]), None)
    others = [entry for entry in found if entry is not main and int(entry[2]) > 1 and int(entry[3]) > 1]
    if main is None or not others:
        return None
    if any(entry[1] != main[1] for entry in others):
        raise Failure(f"the question is titled {[entry[1] for entry in others]}, the window {main[1]!r}")
    return others[0]


def save_window(browser, window_id, label):
    """A PNG of one X window's own content, in the run's folder."""
    dump = browser.work / "window.xwd"
    with open(dump, "wb") as out:
        subprocess.run(["xwd", "-id", window_id, "-silent"], stdout=out, check=True, timeout=20)
    width, height, rows = screen.read_xwd(dump)
    png = browser.work / f"{browser.name}-{label}.png"
    screen.write_png(png, width, height, rows)
    return png


def pin_narrow_and_clear(browser):
    # Pin the first tab from its context menu.
    x, y = browser.at(FIRST_TAB_ROW)
    xdotool("mousemove", str(x), str(y))
    xdotool("click", "3")
    time.sleep(0.8)
    browser.screenshot("tab-menu")
    xdotool("key", "--clearmodifiers", "Down")
    key("Return")
    browser.wait_screen("the first tab pinned", "pinned", pinned(browser))
    # Narrow the sidebar by dragging its edge (the pointer stays over the UI).
    x, y = browser.at(SIZER)
    xdotool("mousemove", str(x), str(y))
    xdotool("mousedown", "1")
    for step in range(1, 9):
        xdotool("mousemove", str(x - step * NARROWER // 8), str(y))
        time.sleep(0.05)
    xdotool("mouseup", "1")
    browser.wait_screen("the sidebar narrower", "narrower", narrowed(browser))
    # Settings > Clear data, confirmed in the window's own question.
    key("ctrl+comma")
    time.sleep(1)
    xdotool("mousemove", *(str(v) for v in browser.at((700, 500))))
    for _ in range(10):
        xdotool("click", "5")
    time.sleep(0.8)
    browser.screenshot("settings")
    before = browser.answered("clear_browsing_data")
    browser.click(CLEAR_DATA)
    question = wait_for("the question titled like the window", lambda: question_window(browser))
    time.sleep(1.5)
    # Without a window manager the box has no title bar and the screen's
    # picture may not show it: its own picture does.
    png = save_window(browser, question[0], "question")
    print(f"the question, titled {question[1]!r}: {png.name}")
    key("Return")
    browser.wait_answered("clear_browsing_data", before)
    print("browsing data cleared")


def menus_while_a_title_ticks(browser, site):
    browser.type_address(site.url("/ticking"))
    key("ctrl+t")
    browser.wait_address_focused("a tab beside the ticking one")
    for x in (18, 58, 103, 172, 249, 304):
        browser.click((x, MENU_BAR_Y))
        time.sleep(1.2)
        browser.screenshot(f"menu-{x}")
        key("Escape")
    before = browser.answered("create_tab")
    browser.click(PAGE_POINT)
    key("ctrl+t")
    browser.wait_answered("create_tab", before)
    print("Ctrl+T opened a tab after every menu")


def main():
    zelo = sys.argv[1]
    with Run("zelo-real-pages-") as run:
        site = run.owns(Site())
        browser = run.start(zelo, "first", kind=PagesBrowser)
        browser.wait_ready()
        frames(browser, site)
        window_open(browser, site)
        refused(browser)
        pin_narrow_and_clear(browser)
        browser.quit()
        browser = run.start(zelo, "second", kind=PagesBrowser)
        browser.wait_ready()
        browser.wait_screen("the pin kept after the restart", "restarted-pinned", pinned(browser))
        browser.wait_screen("the width kept after the restart", "restarted-narrower", narrowed(browser))
        menus_while_a_title_ticks(browser, site)
    run.passed()


if __name__ == "__main__":
    run_driver(main)
