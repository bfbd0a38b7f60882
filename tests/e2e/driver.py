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
from e2e_support import STARTUP_LIMIT, STEP_LIMIT, Failure, browser_environment, stop, wait_for  # noqa: E402

def window_geometry(title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          timeout=20).stdout
    match = re.search(r'"' + re.escape(title) + r'": \("zelo" "zelo"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)
    if not match:
        return None
    width, height, x, y = (int(group) for group in match.groups())
    return x, y, width, height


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

        shot = work / "screen.xwd"

        def colours():
            with open(shot, "wb") as out:
                subprocess.run(["xwd", "-root", "-silent"], stdout=out, check=True, timeout=30)
            width, height, rows = screen.read_xwd(shot)
            screen.write_png(work / "screen.png", width, height, rows)
            return screen.colour_count(rows, geometry)

        count = wait_for("a window that is not blank", lambda: (lambda n: n if n > 8 else 0)(colours()))
        print(f"screenshot: {count} colours in the window ({work / 'screen.png'})")

        # The UI's own commands through the real IPC.
        bundle = "".join(path.read_text(errors="replace") for path in front_end.glob("assets/*.js"))
        start_up_calls = [name for name in ("get_browser_state", "take_launch_request")
                          if f'"{name}"' in bundle]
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
