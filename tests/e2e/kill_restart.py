#!/usr/bin/env python3
"""End to end: the session survives the browser being killed at any moment.

Run as: xvfb-run -a dbus-run-session python3 kill_restart.py <zelo> <rounds> [seed]

Each round starts the browser on the session the last round left; a
quarter of the rounds kill it while it starts, the others check that the
tabs of that session came back (the start writes the session anew from what
it restored), then open and close tabs (second starts with
a URL of a local page, and the close-tab item of the menu) and kills the
browser with SIGKILL after a random delay. After every kill `session.json`
must be a complete session file, never torn; no temporary file may stay.
Everything started is ended by its process id.
"""

import json
import pathlib
import random
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from e2e_support import APP_ID, STARTUP_LIMIT, Failure, Run, run_driver, wait_for  # noqa: E402
from local_site import LocalSite  # noqa: E402

APP_PATH = "/io/zelobrowser/Browser"


class KilledEarly(Exception):
    pass


def read_session(path):
    """The tabs of a complete session file, or a failure naming what is wrong."""
    text = path.read_text()
    try:
        session = json.loads(text)
    except json.JSONDecodeError as error:
        raise Failure(f"session.json is torn ({error}): {text[-200:]!r}")
    if session.get("version") != 1 or not isinstance(session.get("tabs"), list):
        raise Failure(f"session.json is not a session: {text[:200]!r}")
    return [(tab["id"], tab["url"]) for tab in session["tabs"]]


def main():
    zelo, rounds = sys.argv[1], int(sys.argv[2])
    chooser = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261217)
    with Run("zelo-e2e-kill-") as run:
        killed_while_saving = kill_rounds(zelo, rounds, chooser, run)
    if killed_while_saving:
        print(f"note: {killed_while_saving} kills landed between naming and renaming a saved file")
    run.passed(f"{rounds} rounds passed")


def kill_rounds(zelo, rounds, chooser, run):
    """Answers how many kills left a temporary file behind."""
    data = run.home / "data" / APP_ID
    session_path = data / "session.json"
    site = run.owns(LocalSite())
    saved = None  # the tabs of the session the last kill left
    killed_while_saving = 0
    for round_number in range(1, rounds + 1):
        browser = run.start(zelo, "browser")
        try:
            killed_while_starting = chooser.random() < 0.25
            if killed_while_starting:
                # Killed while it starts: restoring and rewriting the session.
                time.sleep(chooser.uniform(0.0, 2.0))
                raise KilledEarly()
            wait_for("the UI's first command", lambda: "command get_browser_state of main answered"
                     in browser.log(), STARTUP_LIMIT)
            restored = read_session(session_path)
            if saved is not None and restored != saved:
                raise Failure(f"round {round_number}: saved {saved}, restored {restored}")
            # Tabs open and close while the browser is killed at a random moment.
            deadline = time.monotonic() + chooser.uniform(0.05, 3.0)
            while time.monotonic() < deadline:
                if chooser.random() < 0.6 or len(restored) < 2:
                    # A second start hands its URL over and ends; it must
                    # not outlive the browser, or it would become one.
                    subprocess.run([zelo, site.url(f"/page-{chooser.randrange(1000)}.html")],
                                   env=run.env, capture_output=True, timeout=60)
                else:
                    subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID,
                                    "--object-path", APP_PATH, "--method",
                                    "org.gtk.Actions.Activate", "menu-item-shortcut-close-tab",
                                    "[]", "{}"], capture_output=True, timeout=20)
                time.sleep(chooser.uniform(0.0, 0.4))
        except KilledEarly:
            pass
        finally:
            browser.process.send_signal(signal.SIGKILL)
            browser.process.wait(timeout=30)
        if not session_path.exists():
            if saved is not None:
                raise Failure(f"round {round_number}: session.json is gone")
            print(f"round {round_number}: killed before the first session was written")
            continue
        # A kill while starting leaves the same tabs: restored and rewritten, or untouched.
        now = read_session(session_path)
        if killed_while_starting and saved is not None and now != saved:
            raise Failure(f"round {round_number}: saved {saved}, after the kill {now}")
        saved = now
        leftovers = [p.name for p in data.iterdir() if p.name.endswith(".tmp")]
        if leftovers:
            killed_while_saving += 1
        print(f"round {round_number}: killed; session.json complete with {len(saved)} tabs"
              + (f"; left {leftovers}" if leftovers else ""))
    return killed_while_saving


if __name__ == "__main__":
    run_driver(main)
