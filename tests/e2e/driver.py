#!/usr/bin/env python3
"""End to end: the real program on a virtual display with a session bus.

Run as: xvfb-run -a dbus-run-session python3 driver.py <zelo> <front-end build folder>

Checks that the window "main" opens with the UI served from the embedded
front end and shows something, that the UI's commands reach the back end and
are answered through the real IPC, that a second start hands its URL to the
running instance (whose UI receives "browser://launch-request") and exits,
that a malformed second start changes nothing, and that no /.flatpak-info was
left behind. The shell's debug log (G_MESSAGES_DEBUG=zelo-shell) is how the
test sees requests, calls and events; everything started is ended by its
process id.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import screen  # noqa: E402
from e2e_support import (STARTUP_LIMIT, STEP_LIMIT, Failure, browser_environment, stop, wait_for,
                         window_geometry)  # noqa: E402

def main():
    zelo, front_end = sys.argv[1], pathlib.Path(sys.argv[2])
    if os.path.exists("/.flatpak-info"):
        raise Failure("/.flatpak-info exists before the run: WebKit would run unsandboxed")

    work = pathlib.Path(tempfile.mkdtemp(prefix="zelo-e2e-"))
    home = work / "home"
    home.mkdir()
    env = browser_environment(home)
    log_path = work / "first.log"

    def log():
        return log_path.read_text(errors="replace")

    with open(log_path, "w") as log_file:
        first = subprocess.Popen([zelo], env=env, stdout=log_file, stderr=subprocess.STDOUT)
    try:
        # The window with the UI from the embedded front end.
        wait_for("the UI page", lambda: "request zelo://app/index.html: 200 /index.html" in log(),
                 STARTUP_LIMIT)
        wait_for("the script bundle", lambda: re.search(
            r"request zelo://app/assets/index-[\w-]+\.js: 200 ", log()))
        wait_for("the stylesheet", lambda: re.search(
            r"request zelo://app/assets/index-[\w-]+\.css: 200 ", log()))
        geometry = wait_for("the window Zelo", lambda: window_geometry("Zelo"))
        print("window:", geometry)

        # The UI itself, not only the native menu bar above it: the sidebar
        # (its heading, tab row and buttons) and the toolbar (address field
        # and buttons) each show more than a plain background.
        x, y, width, height = geometry
        sidebar = (x + 4, y + 40, 200, height - 80)
        toolbar = (x + 240, y + 30, width - 260, 50)

        def ui_colours():
            _, _, rows = screen.capture(work / "screen.xwd", work / "screen.png")
            counts = screen.colour_count(rows, sidebar), screen.colour_count(rows, toolbar)
            return counts if min(counts) > 8 else None

        try:
            counts = wait_for("the sidebar and the toolbar on screen", ui_colours)
        except Failure:
            raise Failure(f"the window shows no sidebar or toolbar; see {work / 'screen.png'}") from None
        print(f"screenshot: {counts[0]} colours in the sidebar, {counts[1]} in the toolbar "
              f"({work / 'screen.png'})")

        # The UI's own commands through the real IPC.
        bundle = "".join(path.read_text(errors="replace") for path in front_end.glob("assets/*.js"))
        start_up_calls = [name for name in ("get_browser_state", "take_launch_request")
                          if re.search(f"[\"'`]{name}[\"'`]", bundle)]
        for name in start_up_calls:
            wait_for(f"the UI's {name}", lambda: f"command {name} of main answered: ok" in log())
            print(f"command {name}: called by the UI and answered")
        if not start_up_calls:
            print("note: this front end makes no start-up command call; the command round trip is "
                  "covered by the shell's own test")

        # A second start hands its URL over and exits.
        second = subprocess.run([zelo, "--private", "shop.test"], env=env, capture_output=True,
                                timeout=STEP_LIMIT)
        if second.returncode != 0:
            raise Failure(f"the second start ended with {second.returncode}: {second.stderr!r}")
        wait_for("the launch request in the UI",
                 lambda: "event browser://launch-request delivered to main" in log())
        print("second start: browser://launch-request delivered to main")

        # A malformed second start changes nothing and the browser goes on.
        bad = subprocess.run([zelo, "--bogus"], env=env, capture_output=True, timeout=STEP_LIMIT)
        if bad.returncode != 0:
            raise Failure(f"the malformed second start ended with {bad.returncode}")
        wait_for("the refusal", lambda: "Could not handle zelo arguments: Unknown option: --bogus"
                 in log())
        if log().count("event browser://launch-request") != 1:
            raise Failure("the malformed second start sent a launch request")
        if first.poll() is not None:
            raise Failure(f"the browser ended with {first.returncode}")
        print("malformed second start: refused, browser still running")
    except Failure:
        print(log()[-6000:])
        raise
    finally:
        stop(first)

    if os.path.exists("/.flatpak-info"):
        raise Failure("the run left /.flatpak-info behind")
    shutil.rmtree(work, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
