"""What every end-to-end driver shares: its failure, waiting with a time
bound, ending a process it started by its id, the environment that puts the
browser's data, cache and settings into a temporary home, a run with its
folder and the processes and services it started, where the browser's
window is on the virtual screen and when it shows the UI."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

import screen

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


def data_directory(home):
    """The browser's data folder in a home made by `browser_environment`."""
    return home / "data" / APP_ID


def fill_full_profile(home, typed_site, bookmarks=True):
    """Gives the browser of `home` a few years of browsing before it starts:
    100,000 visits over 20,000 addresses, half of them on `typed_site` (an
    origin such as "http://127.0.0.1:8801"), and 10,000 bookmarks in 100
    folders (tests/support/full_profile.h)."""
    tool = os.environ.get("ZELO_FULL_PROFILE_TOOL")
    if not tool:
        raise Failure("ZELO_FULL_PROFILE_TOOL names no profile tool")
    database = data_directory(home) / "browser.sqlite"
    arguments = [tool, str(database), "--typed-site", typed_site]
    if not bookmarks:
        arguments.append("--no-bookmarks")
    subprocess.run(arguments, check=True, timeout=STEP_LIMIT * 5)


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


class BrowserProcess:
    """One start of the browser, its output kept in a log file."""

    def __init__(self, zelo, env, log_path, args=()):
        self.log_path = log_path
        with open(log_path, "w") as log_file:
            self.process = subprocess.Popen([zelo, *args], env=env, stdout=log_file,
                                            stderr=subprocess.STDOUT)

    def log(self):
        return self.log_path.read_text(errors="replace")

    def stop(self):
        stop(self.process)


class Run:
    """One run of a driver, used as `with Run(prefix) as run:`: a temporary
    folder holding the browser's home and the logs, the browsers and services
    the run started (all ended when it leaves, however it leaves), and on a
    failure the latest browser's log and where the run's files are."""

    def __init__(self, prefix):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix=prefix))
        self.home = self.work / "home"
        self.home.mkdir()
        self.env = browser_environment(self.home)
        self.browsers = []
        self.services = []

    def start(self, zelo, name, args=(), kind=BrowserProcess):
        """Starts the browser with its log in `name`.log of the run's folder."""
        browser = kind(zelo, self.env, self.work / f"{name}.log", args)
        self.browsers.append(browser)
        return browser

    def owns(self, service):
        """Ends `service` (anything with stop()) when the run leaves."""
        self.services.append(service)
        return service

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        try:
            if kind is not None and issubclass(kind, Failure):
                if self.browsers:
                    print(self.browsers[-1].log()[-6000:])
                print(f"the run's files are in {self.work}")
        finally:
            for browser in self.browsers:
                browser.stop()
            for service in self.services:
                service.stop()
        return False

    def passed(self, line="1 passed, 0 failed"):
        """Ends a run that passed: its folder goes unless ZELO_E2E_KEEP is set."""
        if os.environ.get("ZELO_E2E_KEEP"):
            print(f"the run's files are kept in {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)
        print(line)


def run_driver(main):
    """Runs a driver's main; a failure ends the program with its reason and status 1."""
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)


def require_no_flatpak_info(moment):
    """WebKit runs its web processes unsandboxed where /.flatpak-info exists:
    none may be there `moment` ("before the run" or "after the run")."""
    if os.path.exists("/.flatpak-info"):
        raise Failure(f"/.flatpak-info exists {moment}")


def wait_ui_shown(work, geometry, limit=STARTUP_LIMIT):
    """Waits until the window at `geometry` shows the UI itself, not only the
    menu bar over a blank page: the sidebar (its heading, tab rows and
    buttons) and the toolbar (address field and buttons) each show more than
    a plain background. Answers their colour counts; the last screenshot is
    kept as ui.png in `work`."""
    x, y, width, height = geometry
    sidebar = (x + 4, y + 40, 200, height - 80)
    toolbar = (x + 240, y + 30, width - 260, 50)
    png = work / "ui.png"

    def colours():
        _, _, rows = screen.capture(work / "screen.xwd", png)
        counts = screen.colour_count(rows, sidebar), screen.colour_count(rows, toolbar)
        return counts if min(counts) > 8 else None

    try:
        return wait_for("the sidebar and the toolbar on screen", colours, limit)
    except Failure:
        raise Failure(f"the window shows no sidebar or toolbar; see {png}") from None
