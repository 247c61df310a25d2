#!/usr/bin/env python3
"""Times Wrenfold's start-up as a user sees it: from pressing Enter in the identification
dialog (the moment the dialog closes) to the main window being mapped, both as the X server
reports them, on a virtual screen (Xvfb, no window manager, so the window minimised at
start-up is still mapped).

    startup-time.py --program PROGRAM --files FOLDER --name NAME --password PASSWORD [--runs N]

FOLDER holds the user's diary and preferences files (bench/tools/make-diary.py writes them);
every run starts in a fresh copy of them, since a start-up rewrites the preferences file.
Prints each run and the median. Standard library only.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import xsession  # noqa: E402
from xsession import Failure  # noqa: E402

KEY = b"iqfozrqahsqjjsrndkhtqyfwtczgemi"
TARGET = 0.3  # seconds


def decipher(line):
    return bytes(((c - 32) ^ KEY[i % len(KEY)]) for i, c in enumerate(line))


def stored_entry_count(prefs):
    lines = open(prefs, "rb").read().split(b"\r\n")
    return int(decipher(lines[10]).strip()) if len(lines) > 10 else None


class MapWatcher:
    """Notes the moment each top-level window is mapped, from the X server's own events: xev
    on the root window, read on a thread of its own. A new X client takes tens of
    milliseconds just to connect, too coarse to poll with."""

    def __init__(self, screen):
        self.events = []  # (monotonic time, "MapNotify" or "UnmapNotify", window id)
        self.lock = threading.Lock()
        self.xev = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=screen.env(),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                    preexec_fn=xsession._die_with_parent,
                                    start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        heading = None
        for line in self.xev.stdout:
            if line.startswith(("MapNotify event", "UnmapNotify event")):
                heading = (time.monotonic(), line.split()[0])
            elif heading is not None:
                # The line after the heading: "    event 0x..., window 0x..., ...".
                match = re.search(r"window (0x[0-9a-f]+)", line)
                if match:
                    with self.lock:
                        self.events.append((*heading, int(match.group(1), 16)))
                heading = None

    def since(self, moment, kind):
        with self.lock:
            return [(t, w) for t, k, w in self.events if t >= moment and k == kind]

    def close(self):
        xsession._end(self.xev)


def one_run(screen, args, files, run_dir, number):
    work = os.path.join(run_dir, f"run{number}")
    shutil.copytree(files, work)
    env = {"QT_QPA_PLATFORM": "xcb", "LANG": "en_US.UTF-8", "XDG_RUNTIME_DIR": run_dir}
    program = screen.start_program([args.program], work, f"run{number}.log", env)
    watcher = MapWatcher(screen)
    try:
        dialog = screen.wait("the identification dialog",
                             lambda: screen.windows("^Identification$", visible=True),
                             timeout=30, alive=program)[0]
        screen.xdotool("windowfocus", "--sync", str(dialog))
        screen.type(args.name)
        screen.key("Tab")
        screen.type(args.password)
        time.sleep(0.5)  # the typing handled, the program idle again

        named = {}

        def main_window_mapped():
            for moment, window in watcher.since(started, "MapNotify"):
                if window not in named:
                    named[window] = screen.window_name(window)
                if named[window].startswith("Wrenfold - Version"):
                    return moment
            return None

        # The key is sent by a new X client, which takes a while to connect; the moment OK is
        # pressed is the moment the dialog closes, which the OK does first.
        started = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], env=screen.env(), check=True)
        shown = screen.wait("the main window", main_window_mapped, timeout=60, interval=0.01,
                            alive=program)
        closed = [t for t, w in watcher.since(started, "UnmapNotify") if w == dialog]
        if not closed:
            raise Failure("the identification dialog was not seen to close")
        elapsed = shown - closed[0]
    finally:
        watcher.close()
        xsession._end(program)

    # The start-up stores the number of pages it loaded: the whole diary, and today's page.
    count = stored_entry_count(os.path.join(work, args.name.lower() + ".prf"))
    shutil.rmtree(work, ignore_errors=True)
    return elapsed, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.files = os.path.abspath(args.files)

    absent = xsession.missing("Xvfb", "xdotool", "xev")
    if absent:
        print(f"{', '.join(absent)} not installed (Debian packages xvfb, xdotool and "
              f"x11-utils; scripts/install-deps.sh installs them)")
        return 1
    times = []
    with tempfile.TemporaryDirectory(prefix="wrenfold-startup-") as run_dir:
        os.chmod(run_dir, 0o700)
        deadline = xsession.Deadline(60 + 90 * args.runs)
        try:
            with xsession.Screen(run_dir, deadline, window_manager=False) as screen:
                for number in range(1, args.runs + 1):
                    elapsed, count = one_run(screen, args, args.files, run_dir, number)
                    times.append(elapsed)
                    print(f"run {number}: {elapsed:.3f} s (pages in the book: {count})",
                          flush=True)
        except Failure as failure:
            print(f"FAILED: {failure}")
            return 1
    median = statistics.median(times)
    verdict = "met" if median < TARGET else "missed"
    print(f"median of {len(times)} runs: {median:.3f} s (target under {TARGET} s: {verdict})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
