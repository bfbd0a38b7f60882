#!/usr/bin/env python3
"""End to end: while another process keeps the disk busy, browsing never
makes the browser's main thread wait for a flush to disk.

Run as: xvfb-run -a dbus-run-session python3 busy_disk.py <zelo>

A writer process fills large files in the run's own folder over and over,
as a build or a download does. The browser starts on the full profile
(100,000 visits, 10,000 bookmarks), and strace watches its main thread alone
(the thread whose id is the process id) for the calls that wait for the
disk: fsync, fdatasync, msync, sync_file_range, syncfs and sync. Then a
person browses with real pointer and key input: addresses typed and entered,
back, a new tab, tab rows clicked, Ctrl+Tab, "New tab below" from a tab's
context menu (which reorders the tabs), Ctrl+W, Ctrl+Shift+T, and the star
pressed on two pages (two bookmark edits). Every step waits for
the command it causes to be answered. The main thread must have made none of
those calls; the session file and the database must then hold what the
browsing left. Everything started is ended by its process id and the
writer's files are removed.
"""

import json
import pathlib
import signal
import sqlite3
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from e2e_support import (STARTUP_LIMIT, Failure, Run, data_directory, fill_full_profile,  # noqa: E402
                         run_driver, stop, wait_for)
from first_minutes import ADDRESS_FIELD, FIRST_TAB_ROW, ROW_HEIGHT, STAR, Browser, key  # noqa: E402
from local_site import LocalSite  # noqa: E402

COLOURS = {"alpha": "#2e7d32", "beta": "#1565c0", "gamma": "#6a1b9a"}
SYNC_CALLS = ("fsync", "fdatasync", "msync", "sync_file_range", "syncfs", "sync")
# From the point of a right click on a tab row: the context menu's "New tab below".
MENU_NEW_TAB_BELOW = (40, 108)

# Writes a file of `size` MiB, flushes it, and starts again on the other of
# two files, until it is ended.
WRITER = """
import os, sys
folder, size = sys.argv[1], int(sys.argv[2])
block = os.urandom(1 << 20)
turn = 0
while True:
    with open(os.path.join(folder, f"busy-{turn % 2}"), "wb") as out:
        for _ in range(size):
            out.write(block)
        out.flush()
        os.fsync(out.fileno())
    turn += 1
"""


class DiskWriter:
    """Another process writing large files into `folder`; stop() ends it by
    its id and removes its files."""

    def __init__(self, folder, size_mib=512):
        self.folder = folder
        folder.mkdir()
        self.process = subprocess.Popen([sys.executable, "-c", WRITER, str(folder), str(size_mib)])

    def writing(self):
        return any(path.stat().st_size > (64 << 20) for path in self.folder.iterdir())

    def stop(self):
        stop(self.process)
        for path in self.folder.iterdir():
            path.unlink()
        self.folder.rmdir()


class MainThreadSyncs:
    """strace attached to one thread, the process's main thread, recording
    the calls that wait for the disk with their durations."""

    def __init__(self, pid, work):
        self.output = work / "main-thread-syncs.txt"
        self.messages = work / "strace.log"
        with open(self.messages, "w") as messages:
            self.process = subprocess.Popen(
                ["strace", "-T", "-e", "trace=" + ",".join(SYNC_CALLS), "-o", str(self.output),
                 "-p", str(pid)], stderr=messages)
        wait_for("strace to attach to the main thread",
                 lambda: f"Process {pid} attached" in self.messages.read_text())

    def finish(self):
        """Detaches and answers the calls seen, one line each."""
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=60)
        return [line for line in self.output.read_text().splitlines()
                if line.split("(", 1)[0] in SYNC_CALLS]

    def stop(self):
        stop(self.process)


def browse(browser, alpha, beta, gamma):
    """The person's steps; answers the commands they caused, in order."""
    browser.click(ADDRESS_FIELD)
    browser.wait_address_focused("the clicked field")
    browser.open_address(alpha)
    browser.wait_page("alpha", "the typed page")
    key("ctrl+l")
    browser.open_address(beta)
    browser.wait_page("beta", "the second typed page")

    steps = [
        ("go_back", lambda: key("alt+Left")),
        ("create_tab", lambda: key("ctrl+t")),
    ]
    for command, act in steps:
        before = browser.answered(command)
        act()
        browser.wait_answered(command, before)
    browser.wait_address_focused("the new tab")
    browser.open_address(gamma)
    browser.wait_page("gamma", "the new tab's page")

    second_row = (FIRST_TAB_ROW[0], FIRST_TAB_ROW[1] + ROW_HEIGHT)
    new_tab_below = (FIRST_TAB_ROW[0] + MENU_NEW_TAB_BELOW[0], FIRST_TAB_ROW[1] + MENU_NEW_TAB_BELOW[1])
    steps = [
        ("select_tab", lambda: browser.click(FIRST_TAB_ROW)),
        ("cycle_tab", lambda: key("ctrl+Tab")),
        # A blank tab below the first: made, then put in its place.
        ("reorder_tabs", lambda: (browser.right_click(FIRST_TAB_ROW), browser.click(new_tab_below))),
        ("close_tab", lambda: key("ctrl+w")),
        ("select_tab", lambda: browser.click(second_row)),
        ("close_tab", lambda: key("ctrl+w")),
        ("reopen_closed_tab", lambda: key("ctrl+shift+t")),
        ("save_bookmarks", lambda: browser.click(STAR)),
        ("select_tab", lambda: browser.click(FIRST_TAB_ROW)),
        ("save_bookmarks", lambda: browser.click(STAR)),
    ]
    for command, act in steps:
        before = browser.answered(command)
        act()
        browser.wait_answered(command, before)
    return ["navigate", "navigate", "go_back", "create_tab", "navigate"] + [c for c, _ in steps]


class BusyDiskBrowser(Browser):
    def right_click(self, point):
        x, y = self.at(point)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True, timeout=20)


def main():
    zelo = sys.argv[1]
    with Run("zelo-busy-disk-") as run:
        site = run.owns(LocalSite(COLOURS))
        alpha, beta, gamma = (site.url(f"/page-{name}.html") for name in COLOURS)
        fill_full_profile(run.home, site.origin)
        writer = run.owns(DiskWriter(run.work / "busy"))
        wait_for("the other process to write", writer.writing, STARTUP_LIMIT)

        browser = run.start(zelo, "browser", kind=BusyDiskBrowser)
        browser.wait_ready()
        tracer = run.owns(MainThreadSyncs(browser.process.pid, run.work))
        commands = browse(browser, alpha, beta, gamma)
        syncs = tracer.finish()
        print(f"{len(commands)} commands answered: {', '.join(commands)}")
        print(f"calls on the main thread that wait for the disk: {len(syncs)}")
        for line in syncs:
            print("  " + line)
        if syncs:
            raise Failure(f"the main thread waited for the disk {len(syncs)} times while browsing")

        # What the browsing left, on disk once the browser has ended.
        browser.quit()
        data = data_directory(run.home)
        urls = [tab["url"] for tab in json.loads((data / "session.json").read_text())["tabs"]]
        if not {alpha, gamma} <= set(urls):
            raise Failure(f"the session keeps {urls}")
        with sqlite3.connect(f"file:{data / 'browser.sqlite'}?mode=ro", uri=True) as db:
            visits = db.execute("SELECT COUNT(*) FROM history_visits WHERE url IN (?, ?, ?)",
                                (alpha, beta, gamma)).fetchone()[0]
            starred = db.execute("SELECT COUNT(*) FROM bookmarks WHERE url IN (?, ?)",
                                 (alpha, gamma)).fetchone()[0]
        if visits < 3 or starred != 2:
            raise Failure(f"the database holds {visits} visits of the pages and {starred} bookmarks "
                          f"of the starred pages")
        print(f"after quitting: the session keeps {len(urls)} tabs, the database the visits")
    run.passed()


if __name__ == "__main__":
    run_driver(main)
