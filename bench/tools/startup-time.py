#!/usr/bin/env python3
"""Times Wrenfold's start-up as a user sees it: from pressing Enter in the identification
dialog to the main window being shown, on a virtual screen (Xvfb, no window manager, so the
window minimised at start-up is still mapped and can be seen by xdotool).

    startup-time.py --program PROGRAM --files FOLDER --name NAME --password PASSWORD [--runs N]

FOLDER holds the user's diary and preferences files (bench/tools/make-diary.py writes them);
every run starts in a fresh copy of them, since a start-up rewrites the preferences file.
Prints each run and the median. Standard library only.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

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


def one_run(screen, args, files, run_dir, number):
    work = os.path.join(run_dir, f"run{number}")
    shutil.copytree(files, work)
    env = {"QT_QPA_PLATFORM": "xcb", "LANG": "en_US.UTF-8", "XDG_RUNTIME_DIR": run_dir}
    program = screen.start_program([args.program], work, f"run{number}.log", env)
    try:
        dialog = screen.wait("the identification dialog",
                             lambda: screen.windows("^Identification$", visible=True),
                             timeout=30, alive=program)[0]
        screen.xdotool("windowfocus", "--sync", str(dialog))
        screen.type(args.name)
        screen.key("Tab")
        screen.type(args.password)
        time.sleep(0.5)  # the typing handled, the program idle again

        search = ["xdotool", "search", "--onlyvisible", "--name", "^Wrenfold - Version"]
        env = screen.env()
        started = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        while subprocess.run(search, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if program.poll() is not None:
                raise Failure(f"the program ended (exit status {program.returncode}) before "
                              f"its main window was shown; see {run_dir}/run{number}.log")
            if time.monotonic() - started > 60:
                raise Failure("the main window was not shown within 60 s")
        elapsed = time.monotonic() - started
    finally:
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

    absent = xsession.missing("Xvfb", "xdotool")
    if absent:
        print(f"{' and '.join(absent)} not installed (scripts/install-deps.sh installs them)")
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
