#!/usr/bin/env python3
"""The menu bar beside a page whose title ticks, driven by real pointer and
key input.

Run as: xvfb-run -a dbus-run-session python3 ticking_title.py <zelo>

A background tab shows a page of a local server whose document title changes
several times a second (a clock), and every change refills the History menu.
The person opens the View menu with a click and moves the pointer along the
bar, so that every menu opens and closes in turn while the title keeps
ticking, then presses Escape. The window must keep working: Ctrl+T still
opens a tab, the View menu opens again, Ctrl+Q quits, and GTK reports no
broken widget on the way.
"""

import http.server
import pathlib
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from e2e_support import Failure, Run, run_driver, wait_for  # noqa: E402
from first_minutes import Browser, database_rows, key, xdotool  # noqa: E402

CLOCK = b"""<!doctype html><html><head><meta charset="utf-8"><title>Tick 0</title></head>
<body style="margin:0;background:#2e7d32;height:100vh">
<script>let ticks = 0; setInterval(() => { document.title = 'Tick ' + (++ticks); }, 250);</script>
</body></html>"""

# The middle of the bar's View menu, and the row the pointer moves along.
VIEW_MENU = (103, 12)
BAR_ROW = 12
WAITED = "menu bar change waits for the open menu to close"
BROKEN = ("invalid unclassed pointer", "Gtk-CRITICAL", "GLib-GObject-CRITICAL")


class ClockSite:
    def __init__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(CLOCK)))
                self.end_headers()
                self.wfile.write(CLOCK)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/clock.html"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def latest_title(browser, url):
    rows = database_rows(browser.home, "SELECT title FROM history_visits WHERE url = ? ORDER BY id DESC LIMIT 1",
                         url)
    return rows[0][0] if rows else None


def main():
    zelo = sys.argv[1]
    with Run("zelo-ticking-title-") as run:
        site = run.owns(ClockSite())
        browser = run.start(zelo, "ticking", args=[site.url], kind=Browser)
        browser.wait_ready()
        wait_for("the clock's ticks in the history",
                 lambda: (latest_title(browser, site.url) or "Tick 0") != "Tick 0")

        # The clock goes to the background behind a new tab.
        before = browser.answered("create_tab")
        key("ctrl+t")
        browser.wait_answered("create_tab", before)

        waited = browser.log().count(WAITED)
        browser.click(VIEW_MENU)
        for x in range(10, 340, 30):
            xdotool("mousemove", *map(str, browser.at((x, BAR_ROW))))
            time.sleep(0.7)
        _, png = browser.screenshot("a-menu-open")
        print(f"menus opened in turn while the title ticked: {png.name}")
        key("Escape")
        time.sleep(1)
        if browser.log().count(WAITED) <= waited:
            raise Failure("no refill came while a menu was open")

        before = browser.answered("create_tab")
        key("ctrl+t")
        browser.wait_answered("create_tab", before)
        print("Ctrl+T still opens a tab")
        waited = browser.log().count(WAITED)
        browser.click(VIEW_MENU)
        time.sleep(1.5)
        key("Escape")
        if browser.log().count(WAITED) <= waited:
            raise Failure("the View menu did not open again")
        print("the View menu opens again")

        broken = [line for line in browser.log().splitlines() if any(mark in line for mark in BROKEN)]
        if broken:
            raise Failure(f"GTK reports broken widgets: {broken[:3]}")
        print("no broken widget reported")
        browser.quit()
    run.passed()


if __name__ == "__main__":
    run_driver(main)
