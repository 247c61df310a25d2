#!/usr/bin/env python3
"""A whole day with the built program, on a virtual screen with a window manager, driven
with the keyboard and the mouse as a person would:

1. In a fresh working folder a new user signs in: the identification dialog, "New" in the
   missing-file dialog, owner and cipher chosen in the preferences dialog, OK.
2. The main window comes up minimised; it is restored, the memo and two lines of today's page
   are typed, and the popup menu's Exit is confirmed.
3. The files on disk are read back with a decipherer of their own: they hold what was typed,
   and only the user can read them.
4. A second start signs in with the name and the password in other letter case, adds a line
   to the page that it shows, and exits; the file then holds the same single page with the
   three lines, so that start found the user and showed today's page as stored.

    whole_day.py --program build/default/src/wrenfold [--artefacts DIR]

Exit status 0: passed; 77: skipped (no Xvfb or xdotool); anything else: failed, with the step
that failed, the program's output and screenshots in the artefacts folder.
"""
import datetime
import os
import shutil
import stat
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure  # noqa: E402

KEY = b"iqfozrqahsqjjsrndkhtqyfwtczgemi"
MARKER = b"msvcrt.dll"
TERMINATOR = b"'twas brillig and the slithy toves...all mimsy were..."
MAIN_TITLE = "Wrenfold - Version 3.00 (Windows '95)"
PIXELS = 15  # twips per pixel

NAME = "Ada"
PASSWORD = "Tern42"
OWNER = "Ada Lovelace"
MEMO = "Harbour day"
LINES = ["Rain at dawn, then sun.", "Walked to the harbour."]
MORE = "Letters from home at last."


def decipher(line):
    # Modulo 256, so that any bytes can be put through it (the enciphered form holds none
    # below 32).
    return bytes((((c - 32) & 0xFF) ^ KEY[i % len(KEY)]) for i, c in enumerate(line))


def read_enciphered(path):
    """The deciphered lines of a file in the enciphered form, after its marker line."""
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        raise Failure(f"{path}: the last line does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if lines[0] != MARKER:
        raise Failure(f"{path}: first line {lines[0]!r}, expected the marker {MARKER!r}")
    for number, line in enumerate(lines[1:], start=2):
        if any(c < 32 for c in line):
            raise Failure(f"{path}: line {number} holds a control character, so it was not "
                          f"enciphered: {line!r}")
    return [decipher(line) for line in lines[1:]]


def expect_equal(what, got, expected):
    if got != expected:
        raise Failure(f"{what}: got {got!r}, expected {expected!r}")


def expect_private(path):
    mode = stat.S_IMODE(os.stat(path).st_mode)
    if mode != 0o600:
        raise Failure(f"{path} has mode {mode:04o}, expected 0600 (readable by the owner only)")


def long_dates(start_day):
    # The en_US long date form; either day, should the run pass midnight.
    days = {start_day, datetime.date.today()}
    return {day.strftime("%A, %B %-d, %Y").encode() for day in days}


class Day:
    def __init__(self, screen, program, work, artefacts):
        self.screen = screen
        self.program = program
        self.work = work
        self.artefacts = artefacts
        self.process = None
        self.shots = 0

    def shot(self, label):
        self.shots += 1
        self.screen.screenshot(os.path.join(self.artefacts, f"{self.shots:02d}-{label}.png"))

    def start(self, log_name):
        env = {"QT_QPA_PLATFORM": "xcb", "LANG": "en_US.UTF-8",
               "XDG_RUNTIME_DIR": self.runtime_dir()}
        self.process = self.screen.start_program([self.program], self.work, log_name, env)

    def runtime_dir(self):
        path = os.path.join(self.artefacts, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
        return path

    def wait_window(self, title, timeout=30):
        """The one visible window of the program with this exact title, once it is shown."""
        pattern = "^" + "".join("\\" + c if not c.isalnum() and c != " " else c
                                for c in title) + "$"
        return self.screen.wait(f'the window "{title}"',
                                lambda: self.screen.windows(pattern, visible=True),
                                timeout=timeout, alive=self.process)[0]

    def sign_in(self, name, password):
        dialog = self.wait_window("Identification")
        self.shot("identification")
        self.screen.activate(dialog)
        self.screen.type(name)
        self.screen.key("Tab")
        self.screen.type(password)
        self.screen.key("Return")  # OK is the default once a box holds text

    def new_user(self, sealed=False):
        missing = self.wait_window("File missing")
        self.shot("file-missing")
        self.screen.activate(missing)
        # "New": Button(0) at 240, 4320 twips, 975 x 495.
        self.screen.click(missing, (240 + 975 // 2) // PIXELS, (4320 + 495 // 2) // PIXELS)

        prefs = self.wait_window("Enter Your Preferences Here")
        self.screen.activate(prefs)
        # The owner box at 1560, 120 twips, 2700 x 285.
        self.screen.click(prefs, (1560 + 300) // PIXELS, (120 + 140) // PIXELS)
        self.screen.type(OWNER)
        if sealed:
            # "Sealed with your password (recommended)": EncryptOption(2) at 240, 360 in the
            # frame at 120, 1560; its confirmation is answered with Yes, the default.
            self.screen.click(prefs, (120 + 240 + 150) // PIXELS, (1560 + 360 + 150) // PIXELS)
            self.answer(NAME)
        else:
            # "Yes" of "Encrypt" (the classic cipher): EncryptOption(1) at 240, 720 in the
            # frame.
            self.screen.click(prefs, (120 + 240 + 150) // PIXELS, (1560 + 720 + 150) // PIXELS)
        self.shot("preferences")
        # OK at 2445, 2880 twips, 855 x 375.
        self.screen.click(prefs, (2445 + 855 // 2) // PIXELS, (2880 + 375 // 2) // PIXELS)

    def answer(self, title):
        """Answers the message box of this title with its default button, and waits for it
        to go."""
        box = self.wait_window(title, timeout=15)
        self.shot("message")
        self.screen.activate(box)
        self.screen.key("Return")
        self.screen.wait(f'the message "{title}" to go',
                         lambda: box not in self.screen.windows(cls="wrenfold", visible=True),
                         timeout=15, alive=self.process)

    def first_start(self, log_name, sealed=False):
        """A new user's start up to the main window, restored."""
        self.start(log_name)
        self.sign_in(NAME, PASSWORD)
        self.new_user(sealed)
        main = self.main_window_minimised()
        self.restore(main)
        return main

    def write(self, main, page, memo):
        # The page box fills the window below 840 twips (56 pixels); the memo box is at
        # 480, 480 twips.
        self.screen.click(main, 200, 250)
        self.screen.type(page)
        self.screen.click(main, 200, 40)
        self.screen.type(memo)
        self.shot("typed")

    def main_window_minimised(self, refused=(), again=None):
        """Waits for the main window to come up minimised. A dialog of refused shown instead
        fails at once; the dialog again (the one just answered) fails when it stays shown for
        10 s, as it does when it was shown again with the answer refused."""
        shown_since = [None]

        def iconic():
            for title in refused:
                if self.screen.windows(f"^{title}$", visible=True):
                    raise Failure(f'the dialog "{title}" was shown instead of the main window')
            if again is not None:
                if not self.screen.windows(f"^{again}$", visible=True):
                    shown_since[0] = None
                elif shown_since[0] is None:
                    shown_since[0] = time.monotonic()
                elif time.monotonic() - shown_since[0] > 10:
                    raise Failure(f'the dialog "{again}" is shown again instead of the main '
                                  f'window: the answer was refused')
            for window in self.screen.windows("^Wrenfold - Version"):
                if self.screen.wm_state(window) == "Iconic":
                    return [window]
            return []

        try:
            main = self.screen.wait("the main window, minimised", iconic, timeout=60,
                                    alive=self.process)[0]
        except Failure:
            states = [(w, self.screen.wm_state(w))
                      for w in self.screen.windows("^Wrenfold - Version")]
            shown = [f"{w} ({state})" for w, state in states if state not in (None, "Withdrawn")]
            if shown:
                raise Failure(f"the main window is shown but not minimised: {shown}")
            raise
        expect_equal("the main window's title", self.screen.window_name(main), MAIN_TITLE)
        left = [self.screen.window_name(w) for w in self.screen.windows(cls="wrenfold",
                                                                           visible=True)]
        if left:
            raise Failure(f"windows still shown beside the minimised main window: {left}")
        return main

    def restore(self, main):
        self.screen.activate(main)  # the window manager de-iconifies it
        self.screen.wait("the main window to be restored",
                         lambda: self.screen.wm_state(main) == "Normal"
                         and main in self.screen.windows("^Wrenfold - Version", visible=True),
                         timeout=15, alive=self.process)

    def exit(self, main, title):
        # The map band, away from the labels: the popup menu opens where the mouse is.
        self.screen.click(main, 250, 24, button=3)
        self.screen.wait("the popup menu",
                         lambda: [w for w in self.screen.windows(cls="wrenfold", visible=True)
                                  if w != main],
                         timeout=15, alive=self.process)
        self.shot("menu")
        self.screen.key("Up")  # the last item, "Exit"
        self.screen.key("Return")
        question = self.wait_window(title, timeout=15)
        self.shot("quit-for-now")
        self.screen.activate(question)
        self.screen.key("Return")  # Yes is the default
        try:
            code = self.process.wait(timeout=max(1, min(60, self.screen.deadline.left())))
        except Exception:
            raise Failure("the program did not end within 60 s of answering \"Quit for now?\" "
                          "with Yes")
        expect_equal("the program's exit status", code, 0)


def check_files(work, start_day, page_lines, memo):
    diary = os.path.join(work, NAME.lower() + ".dry")
    prefs = os.path.join(work, NAME.lower() + ".prf")
    temp = os.path.join(work, "temp.tmp")
    for path in (diary, prefs, temp):
        if not os.path.exists(path):
            raise Failure(f"{path} was not written; the folder holds {sorted(os.listdir(work))}")
        expect_private(path)

    got = read_enciphered(prefs)
    expected = [PASSWORD.lower().encode(), OWNER.encode(), b"False", b"False", b"False", b" 0",
                b"Times New Roman", b"12", b"True", b" 1"]
    names = ["password", "owner", "OfferSave", "SpareFlag", "AutoSaveOn", "AutoSaveMinutes",
             "font name", "font size", "cipher choice", "entry count"]
    expect_equal(f"{prefs}: number of lines after the marker", len(got), len(expected))
    for name, line, want in zip(names, got, expected):
        expect_equal(f"{prefs}: {name}", line, want)

    entry = read_enciphered(diary)
    expect_equal(f"{diary}: lines after the marker (one page of four lines)", len(entry), 4)
    expect_equal(f"{diary}: memo", entry[0], memo.encode())
    if entry[1] not in long_dates(start_day):
        raise Failure(f"{diary}: date {entry[1]!r}, expected one of "
                      f"{sorted(long_dates(start_day))}")
    expect_equal(f"{diary}: page text", entry[2], "\r\n".join(page_lines).encode())
    expect_equal(f"{diary}: terminator", entry[3], TERMINATOR)
    expect_equal(f"{temp}: content", open(temp, "rb").read(), open(diary, "rb").read())


def whole_day(program, artefacts):
    deadline = xsession.Deadline(240)
    work = os.path.join(artefacts, "work")
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(work)
    start_day = datetime.date.today()

    with xsession.Screen(artefacts, deadline, window_manager=True) as screen:
        day = Day(screen, program, work, artefacts)
        try:
            print(f"first start on display {screen.display}, in {work}")
            main = day.first_start("first-run.log")
            day.write(main, "\n".join(LINES), MEMO)
            day.exit(main, NAME)
            check_files(work, start_day, LINES, MEMO)
            print("first run: the files hold what was typed")

            print("second start")
            day.start("second-run.log")
            day.sign_in(NAME.upper(), PASSWORD.swapcase())
            # The user is known now: no missing-file dialog, and no second identification.
            main = day.main_window_minimised(refused=("File missing",), again="Identification")
            day.restore(main)
            day.shot("second-start")
            screen.click(main, 200, 250)
            screen.key("ctrl+End")
            screen.type(MORE)
            day.exit(main, NAME)
            check_files(work, start_day, LINES + [MORE], MEMO)
            print("second run: signed in, today's page shown and extended")
        except Failure:
            day.shot("failure")
            raise


def main():
    return xsession.run_day(__doc__.splitlines()[0], "e2e-whole-day", whole_day,
                            ("first-run.log", "second-run.log"),
                            "a whole day, from a new user to a second start")


if __name__ == "__main__":
    sys.exit(main())
