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

import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from e2e_support import (STARTUP_LIMIT, STEP_LIMIT, Failure, Run, require_no_flatpak_info,  # noqa: E402
                         run_driver, wait_for, wait_ui_shown, window_geometry)


def main():
    zelo, front_end = sys.argv[1], pathlib.Path(sys.argv[2])
    require_no_flatpak_info("before the run")

    with Run("zelo-e2e-") as run:
        first = run.start(zelo, "first")
        log = first.log
        # The window with the UI from the embedded front end.
        wait_for("the UI page", lambda: "request zelo://app/index.html: 200 /index.html" in log(),
                 STARTUP_LIMIT)
        wait_for("the script bundle", lambda: re.search(
            r"request zelo://app/assets/index-[\w-]+\.js: 200 ", log()))
        wait_for("the stylesheet", lambda: re.search(
            r"request zelo://app/assets/index-[\w-]+\.css: 200 ", log()))
        geometry = wait_for("the window Zelo", lambda: window_geometry("Zelo"))
        print("window:", geometry)

        # The UI itself, not only the native menu bar above it.
        counts = wait_ui_shown(run.work, geometry)
        print(f"screenshot: {counts[0]} colours in the sidebar, {counts[1]} in the toolbar")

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
        second = subprocess.run([zelo, "--private", "shop.test"], env=run.env, capture_output=True,
                                timeout=STEP_LIMIT)
        if second.returncode != 0:
            raise Failure(f"the second start ended with {second.returncode}: {second.stderr!r}")
        wait_for("the launch request in the UI",
                 lambda: "event browser://launch-request delivered to main" in log())
        print("second start: browser://launch-request delivered to main")

        # A malformed second start changes nothing and the browser goes on.
        bad = subprocess.run([zelo, "--bogus"], env=run.env, capture_output=True, timeout=STEP_LIMIT)
        if bad.returncode != 0:
            raise Failure(f"the malformed second start ended with {bad.returncode}")
        wait_for("the refusal", lambda: "Could not handle zelo arguments: Unknown option: --bogus"
                 in log())
        if log().count("event browser://launch-request") != 1:
            raise Failure("the malformed second start sent a launch request")
        if first.process.poll() is not None:
            raise Failure(f"the browser ended with {first.process.returncode}")
        print("malformed second start: refused, browser still running")

    require_no_flatpak_info("after the run")
    run.passed()


if __name__ == "__main__":
    run_driver(main)
