#!/usr/bin/env python3
"""Runs one command on a real X server: Xvfb with the openbox window manager (or, with
--no-window-manager, without one), as the end-to-end tests start them (tests/e2e/xsession.py: a display of its own, Unix sockets only,
no TCP, every process ended by its PID), with QT_QPA_PLATFORM=xcb. Gives the command's exit
code; ends it after --timeout seconds (default 900) and then fails.

    on-xvfb.py [--timeout SECONDS] [--no-window-manager] -- COMMAND [ARGUMENTS...]
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import xsession  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("--no-window-manager", action="store_true",
                        help="Xvfb alone: a window shown minimised is then mapped and painted")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    absent = xsession.missing("Xvfb", "xdotool", *(() if args.no_window_manager else
                                                   ("openbox", "xprop")))
    if absent:
        print(f"on-xvfb: {', '.join(absent)} not installed (Debian packages xvfb, openbox, "
              "x11-utils and xdotool; scripts/install-deps.sh installs them)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="wrenfold-xvfb-") as logs:
        os.chmod(logs, 0o700)
        try:
            with xsession.Screen(logs, xsession.Deadline(args.timeout + 60),
                                 window_manager=not args.no_window_manager) as screen:
                env = screen.env()
                env.update({"QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": logs})
                program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                           preexec_fn=xsession._die_with_parent,
                                           start_new_session=True)
                try:
                    return program.wait(timeout=args.timeout)
                except subprocess.TimeoutExpired:
                    print(f"on-xvfb: {command[0]} did not end within {args.timeout:.0f} s",
                          file=sys.stderr)
                    return 1
                finally:
                    xsession._end(program)
        except xsession.Failure as failure:
            print(f"on-xvfb: {failure}", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main())
