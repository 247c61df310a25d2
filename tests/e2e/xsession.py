"""A virtual screen on which Wrenfold is driven as a person would drive it: Xvfb, optionally
the openbox window manager, xdotool for the keyboard and mouse, xprop for window states.

Every process started here is ended when the session closes, and also when the script that
started it dies in any way (the kernel sends them SIGTERM then), so no Xvfb is left behind.
Standard library only.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for these scripts

_PR_SET_PDEATHSIG = 1


class Failure(Exception):
    """A step of the scripted user did not give what it should; the message says which."""


def missing(*tools):
    return [tool for tool in tools if shutil.which(tool) is None]


def _die_with_parent():
    # Runs in the child before exec: end it when the script ends, whatever ends the script.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def _spawn(args, log_path, env=None, cwd=None):
    log = open(log_path, "ab")
    try:
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, env=env, cwd=cwd,
                                preexec_fn=_die_with_parent, start_new_session=True)
    finally:
        log.close()


def _end(process, grace=3.0):
    """Ends a process and its group: SIGTERM, then SIGKILL after a grace period."""
    if process is None or process.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue


class Deadline:
    """The whole script's time: every wait is bounded by it as well as by its own timeout."""

    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def left(self):
        return self.end - time.monotonic()


class Screen:

    def __init__(self, log_dir, deadline, window_manager=True, size="1024x768x24"):
        self.log_dir = log_dir
        self.deadline = deadline
        self.window_manager = window_manager
        self.size = size
        self.display = None
        self._xvfb = None
        self._wm = None
        self._programs = []

    # ---- Starting and ending ----

    def __enter__(self):
        try:
            self._start_xvfb()
            if self.window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for program in self._programs:
            _end(program)
        self._programs = []
        _end(self._wm)
        self._wm = None
        _end(self._xvfb)
        self._xvfb = None

    def _start_xvfb(self):
        # The server picks a free display number itself (-displayfd) and tells it on a pipe:
        # a number chosen here by its lock file could be taken all the same by a server that
        # this one cannot see (another file system root shares the abstract socket names), and
        # the test would then drive that server's windows.
        log = os.path.join(self.log_dir, "xvfb.log")
        for attempt in range(3):
            read_end, write_end = os.pipe()
            try:
                logfile = open(log, "ab")
                try:
                    self._xvfb = subprocess.Popen(
                        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size,
                         "-nolisten", "tcp", "-noreset"],
                        stdin=subprocess.DEVNULL, stdout=logfile, stderr=subprocess.STDOUT,
                        pass_fds=(write_end,), preexec_fn=_die_with_parent,
                        start_new_session=True)
                finally:
                    logfile.close()
                os.close(write_end)
                write_end = None
                number = self._read_display_number(read_end, timeout=15)
            finally:
                if write_end is not None:
                    os.close(write_end)
                os.close(read_end)
            if number is not None:
                self.display = f":{number}"
                started = time.monotonic()
                while time.monotonic() - started < 15 and self._xvfb.poll() is None:
                    if self._quiet(["xdotool", "getdisplaygeometry"]):
                        return
                    time.sleep(0.05)
            _end(self._xvfb)
            self._xvfb = None
        raise Failure(f"no X server could be started (see {log})")

    def _read_display_number(self, fd, timeout):
        """The display number that Xvfb writes on fd once it listens, or None."""
        import select
        text = b""
        end = time.monotonic() + timeout
        while time.monotonic() < end and self._xvfb.poll() is None:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if not ready:
                continue
            chunk = os.read(fd, 16)
            if not chunk:
                break
            text += chunk
            if text.endswith(b"\n"):
                break
        text = text.strip()
        return int(text) if text.isdigit() else None

    def _start_window_manager(self):
        if missing("openbox", "xprop"):
            raise Failure("openbox and xprop are needed (Debian packages openbox and x11-utils; "
                          "scripts/install-deps.sh installs them)")
        self._wm = _spawn(["openbox", "--sm-disable"], os.path.join(self.log_dir, "openbox.log"),
                          env=self.env())
        self.wait("the window manager to take the screen",
                  lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                  check=False), timeout=15)

    def start_program(self, args, cwd, log_name, extra_env=None):
        env = self.env()
        env.update(extra_env or {})
        program = _spawn(args, os.path.join(self.log_dir, log_name), env=env, cwd=cwd)
        self._programs.append(program)
        return program

    # ---- Commands on the screen ----

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("LC_") and k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
        env["DISPLAY"] = self.display
        return env

    def run(self, args, check=True, timeout=10):
        try:
            done = subprocess.run(args, env=self.env(), capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"'{' '.join(args)}' did not finish within {timeout} s")
        if check and done.returncode != 0:
            raise Failure(f"'{' '.join(args)}' failed ({done.returncode}): {done.stderr.strip()}")
        return done.stdout

    def _quiet(self, args):
        try:
            return subprocess.run(args, env=self.env(), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=5).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    def xdotool(self, *args):
        return self.run(["xdotool", *args])

    def wait(self, what, condition, timeout=30, interval=0.05, alive=None):
        """Polls condition until it gives something true and returns that. Fails after timeout
        seconds (or at the script's deadline), or at once when the process alive ends."""
        end = time.monotonic() + min(timeout, max(self.deadline.left(), 0))
        while True:
            value = condition()
            if value:
                return value
            if alive is not None and alive.poll() is not None:
                raise Failure(f"the program ended (exit status {alive.returncode}) while "
                              f"waiting for {what}")
            if time.monotonic() >= end:
                raise Failure(f"timed out after {timeout} s waiting for {what}")
            time.sleep(interval)

    def windows(self, name=None, visible=False, cls=None):
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        if cls is not None:
            args += ["--class", cls]
        else:
            args += ["--name", name]
        return [int(w) for w in self.run(args, check=False).split()]

    def window_name(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def wm_state(self, window):
        """"Normal", "Iconic", "Withdrawn", or None when the window manager set no state."""
        out = self.run(["xprop", "-id", str(window), "WM_STATE"], check=False)
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("window state:"):
                return line.split(":", 1)[1].strip()
        return None

    def click(self, window, x, y, button=1):
        """A click at x, y pixels inside the window's client area."""
        self.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", str(button))

    def type(self, text):
        # One character at a time with a short pause, as a person types; Return for each line
        # break (xdotool's own newline is not the Return key).
        for index, line in enumerate(text.split("\n")):
            if index:
                self.xdotool("key", "Return")
            if line:
                self.xdotool("type", "--delay", "25", "--", line)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def activate(self, window):
        # The window manager may announce the window active before the X input focus is on
        # it; keys typed in between go elsewhere (seen on a loaded machine: the first letters
        # of a name lost). Wait for the focus itself too, then give the program a moment to
        # take its focus-in.
        self.xdotool("windowactivate", "--sync", str(window))
        self.run(["xdotool", "windowfocus", "--sync", str(window)], check=False)
        time.sleep(0.2)

    def screenshot(self, path):
        """Saves a picture of the screen when ImageMagick is there; never fails the test."""
        if missing("import"):
            return
        try:
            subprocess.run(["import", "-window", "root", path], env=self.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        except (subprocess.TimeoutExpired, OSError):
            pass


def run_day(description, default_artefacts, day, logs, passed):
    """The command line of an end-to-end day: parses --program and --artefacts, skips without
    Xvfb or xdotool, runs day(program, artefacts) and reports; on a failure it prints the tail
    of each of the logs (names in the artefacts folder). Gives the exit code."""
    import argparse
    import traceback

    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built wrenfold program")
    parser.add_argument("--artefacts", default=os.path.join(os.getcwd(), default_artefacts),
                        help="folder for the working folder, logs and screenshots")
    args = parser.parse_args()

    absent = missing("Xvfb", "xdotool")
    if absent:
        print(f"SKIPPED: {' and '.join(absent)} not installed "
              f"(Debian packages xvfb and xdotool; scripts/install-deps.sh installs them)")
        return SKIP
    if not os.access(args.program, os.X_OK):
        print(f"FAILED: no program at {args.program}")
        return 1

    artefacts = os.path.abspath(args.artefacts)
    try:
        day(os.path.abspath(args.program), artefacts)
    except Failure as failure:
        print(f"FAILED: {failure}")
        for log in logs:
            path = os.path.join(artefacts, log)
            if os.path.exists(path):
                print(f"--- {path}:")
                print(open(path, errors="replace").read()[-4000:])
        print(f"screenshots and the working folder: {artefacts}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print(f"PASSED: {passed}")
    return 0
