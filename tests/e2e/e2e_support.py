"""What every end-to-end driver shares: its failure, waiting with a time
bound, ending a process it started by its id, and the environment that puts
the browser's data, cache and settings into a temporary home, and where
the browser's window is on the virtual screen."""

import os
import re
import subprocess
import time

APP_ID = "io.zelobrowser.Browser"
STARTUP_LIMIT = 120.0
STEP_LIMIT = 60.0


class Failure(Exception):
    pass


def wait_for(what, condition, limit=STEP_LIMIT, interval=0.25):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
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


def browser_environment(home):
    """The environment of a browser whose files all live under `home`, with
    the shell's debug log on (how the drivers see calls, events and keys)."""
    env = dict(os.environ)
    env.update(HOME=str(home), XDG_DATA_HOME=str(home / "data"), XDG_CACHE_HOME=str(home / "cache"),
               XDG_CONFIG_HOME=str(home / "config"), G_MESSAGES_DEBUG="zelo-shell")
    env.pop("ZELO_DATABASE_PATH", None)
    return env


def window_geometry(title=None):
    """(x, y, width, height) of the browser's window with this title (any
    title when None), or None while there is none."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          timeout=20).stdout
    name = re.escape(title) if title is not None else r'[^"]*'
    match = re.search(r'"' + name + r'": \("zelo" "zelo"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)
    if not match:
        return None
    width, height, x, y = (int(group) for group in match.groups())
    return x, y, width, height
