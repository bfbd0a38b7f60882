"""Starting, watching and ending the real program in a test: waiting with a bound, the
window's place on the virtual display, and ending what the test started by its process id."""

import re
import subprocess
import time

STEP_LIMIT = 60.0


class Failure(Exception):
    pass


def wait_for(what, condition, limit=STEP_LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.25)
    raise Failure(f"timed out waiting for {what}")


def stop(process):
    """Ends a process we started, by its id, within a time bound."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=10)


def window_geometry(title):
    """(x, y, width, height) of the top-level window with this title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          timeout=20).stdout
    match = re.search(r'"' + re.escape(title) + r'": \("zelo" "zelo"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)
    if not match:
        return None
    width, height, x, y = (int(group) for group in match.groups())
    return x, y, width, height
