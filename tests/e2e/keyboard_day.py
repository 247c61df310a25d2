#!/usr/bin/env python3
"""A whole day with the built program driven from the keyboard alone, on a virtual screen with
a window manager. Only keys are sent; the window manager's part (giving a window the focus,
de-iconifying the main window) is asked of it as a person's click on a window would.

1. A user whose diary already holds two earlier pages, but who has no preferences yet, signs
   in (name, Tab, password, Enter), answers "New" with Enter, types the owner into the
   preferences and confirms them with Enter (the cipher stays off).
2. The main window is restored; Ctrl+E, pressed in the memo line where the focus lands, opens
   the export dialog, and Escape closes it. The memo is typed, Tab, and a line on today's page;
   Ctrl+PgUp shows the page before, where a line typed is not kept; Ctrl+PgDown comes back and
   a second line is typed.
3. Ctrl+G opens the date list with its first row selected; Enter opens the first page, where a
   line typed is not kept either.
4. Ctrl+F asks for a word; typed and Enter, it lists the one page that holds it, selected;
   Enter opens it, today's page, and a third line is typed there.
5. F1 opens help and Escape closes it; Ctrl+Q asks "Quit for now?" and Enter answers Yes.
6. The diary file, in the plain form, holds the two earlier pages unchanged and today's page
   with the three lines, and none of the lines typed on the earlier pages.

    keyboard_day.py --program build/default/src/wrenfold [--artefacts DIR]

Exit status 0: passed; 77: skipped (no Xvfb or xdotool); anything else: failed, with the step
that failed, the program's output and screenshots in the artefacts folder.
"""
import datetime
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from whole_day import Day, TERMINATOR, expect_equal, long_dates  # noqa: E402
from xsession import Failure  # noqa: E402

NAME = "Ada"
PASSWORD = "Tern42"
OWNER = "Ada Lovelace"
MEMO = "Harbour day"
EARLIER = [(b"Gulls", b"Monday, March 3, 2025", [b"Gulls on the roof."]),
           (b"", b"Tuesday, March 4, 2025", [b"Fog all day.", b"Stayed in."])]
FIRST = "Rain at dawn, then sun by the harbour."
SECOND = "Walked the long way home."
THIRD = "Letters from home at last."
NOT_KEPT = ["Typed on the page before.", "Typed on the first page."]
WORD = "sun"  # between blanks in the first line: the search finds words between blanks


def plain_diary(pages):
    lines = []
    for memo, date, text in pages:
        lines += [memo, date, *text, TERMINATOR]
    return b"".join(line + b"\r\n" for line in lines)


def read_plain(path):
    """The pages of a diary file in the plain form: (memo, date, lines of the page)."""
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        raise Failure(f"{path}: the last line does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if lines[0] == b"msvcrt.dll":
        raise Failure(f"{path} is enciphered, though the cipher was left off")
    pages = []
    while lines:
        if TERMINATOR not in lines:
            raise Failure(f"{path}: the last page has no terminator line: {lines!r}")
        end = lines.index(TERMINATOR)
        if end < 2:
            raise Failure(f"{path}: a page without its memo and date lines: {lines[:end]!r}")
        pages.append((lines[0], lines[1], lines[2:end]))
        lines = lines[end + 1:]
    return pages


class KeyboardDay(Day):
    def focus(self, title, timeout=30):
        """The window of that title, once shown, given the focus (the window manager's part)."""
        window = self.wait_window(title, timeout=timeout)
        self.screen.activate(window)
        return window

    def gone(self, title, timeout=15):
        self.screen.wait(f'the window "{title}" to close',
                         lambda: not self.screen.windows(f"^{title}$", visible=True),
                         timeout=timeout, alive=self.process)

    def main_has_focus(self, main):
        """Keys reach the main window: it is the window with the keyboard focus."""
        self.screen.wait("the keyboard focus back on the main window",
                         lambda: self.screen.run(["xdotool", "getwindowfocus"],
                                                 check=False).strip() == str(main),
                         timeout=15, alive=self.process)

    def keys_then_window(self, keys, title):
        self.screen.key(*keys)
        return self.focus(title, timeout=15)

    def new_user(self):
        self.focus("File missing")
        self.shot("file-missing")
        self.screen.key("Return")  # "New" is the default
        self.focus("Enter Your Preferences Here")
        # The owner box has the focus; a key in it makes OK the default.
        self.screen.type(OWNER)
        self.shot("preferences")
        self.screen.key("Return")

    def answer_yes_and_end(self, deadline):
        """Enter answers "Quit for now?" with Yes, its default; the program ends with 0."""
        self.screen.key("Return")
        try:
            code = self.process.wait(timeout=max(1, min(60, deadline.left())))
        except Exception:
            raise Failure("the program did not end within 60 s of answering \"Quit for now?\" "
                          "with Yes")
        expect_equal("the program's exit status", code, 0)

    def open_row(self, title):
        """The first row of the list is selected as it opens: Enter opens its page."""
        self.shot(title.split()[0].lower())
        self.screen.key("Return")
        self.gone(title)


def keyboard_day(program, artefacts):
    deadline = xsession.Deadline(240)
    work = os.path.join(artefacts, "work")
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(work)
    start_day = datetime.date.today()
    diary = os.path.join(work, NAME.lower() + ".dry")
    with open(diary, "wb") as out:
        out.write(plain_diary(EARLIER))

    with xsession.Screen(artefacts, deadline, window_manager=True) as screen:
        day = KeyboardDay(screen, program, work, artefacts)
        try:
            print(f"on display {screen.display}, in {work}")
            day.start("keyboard-day.log")
            day.sign_in(NAME, PASSWORD)
            day.new_user()
            main = day.main_window_minimised()
            day.restore(main)
            day.main_has_focus(main)

            # Every command's key works from the memo line, which takes Ctrl+E as the end of
            # the line for itself unless the window keeps it.
            day.keys_then_window(["ctrl+e"], "Export Diary")
            day.shot("export")
            screen.key("Escape")
            day.gone("Export Diary")
            day.main_has_focus(main)

            # The memo box comes first; Tab goes on to the page box.
            screen.type(MEMO)
            screen.key("Tab")
            screen.type(FIRST)
            screen.key("ctrl+Prior")
            screen.type(NOT_KEPT[0])
            screen.key("ctrl+Next")
            screen.key("ctrl+End")
            screen.type("\n" + SECOND)
            day.shot("typed")

            day.keys_then_window(["ctrl+g"], "Select the date you wish to go to.")
            day.open_row("Select the date you wish to go to.")
            day.main_has_focus(main)
            screen.type(NOT_KEPT[1])
            day.shot("first-page")

            day.keys_then_window(["ctrl+f"], NAME)
            screen.type(WORD)
            screen.key("Return")
            day.gone(NAME)
            day.focus("Entries found with this string in them", timeout=15)
            day.open_row("Entries found with this string in them")
            day.main_has_focus(main)
            # The window was disabled while the results were open: the memo box, first in
            # the window, has the focus again; Tab goes on to the page box.
            screen.key("Tab")
            screen.key("ctrl+End")
            screen.type("\n" + THIRD)
            day.shot("hit")

            day.keys_then_window(["F1"], "How to use Wrenfold")
            day.shot("help")
            screen.key("Escape")
            day.gone("How to use Wrenfold")
            day.main_has_focus(main)

            day.keys_then_window(["ctrl+q"], NAME)
            day.shot("quit-for-now")
            day.answer_yes_and_end(deadline)
        except Failure:
            day.shot("failure")
            raise

    check_diary(diary, start_day)


def check_diary(diary, start_day):
    pages = read_plain(diary)
    expect_equal(f"{diary}: number of pages", len(pages), 3)
    for number, (got, want) in enumerate(zip(pages, EARLIER), start=1):
        expect_equal(f"{diary}: page {number}, kept as it was", got, want)
    memo, date, text = pages[2]
    expect_equal(f"{diary}: today's memo", memo, MEMO.encode())
    if date not in long_dates(start_day):
        raise Failure(f"{diary}: today's date {date!r}, expected one of "
                      f"{sorted(long_dates(start_day))}")
    expect_equal(f"{diary}: today's page", text,
                 [FIRST.encode(), SECOND.encode(), THIRD.encode()])


def main():
    return xsession.run_day(__doc__.splitlines()[0], "e2e-keyboard-day", keyboard_day,
                            ("keyboard-day.log",),
                            "a whole day from the keyboard alone")


if __name__ == "__main__":
    sys.exit(main())
