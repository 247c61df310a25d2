#!/usr/bin/env python3
"""A day with a sealed diary, on a virtual screen with a window manager:

1. A new user signs in, answers "New", chooses the sealed form in the preferences dialog and
   confirms it, types a page with a marker word and a memo, and exits.
2. No file in the working folder gives the marker word or the password back, neither in its
   bytes nor through the classic cipher; the diary is sealed, and the README's reader opens it
   with the password alone.
3. A second start signs in with the password in other letter case and comes to the main
   window; a third start with a wrong password is told so.

    sealed_day.py --program build/default/src/wrenfold [--artefacts DIR]

Exit status 0: passed; 77: skipped (no Xvfb, xdotool or python3-nacl); anything else: failed.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from whole_day import NAME, PASSWORD, Day, decipher  # noqa: E402
from xsession import Failure  # noqa: E402

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "read-sealed.py")
WORD = "Quetzalcoatl"
PAGE = f"The {WORD} kite flew all afternoon."
MEMO = "Kite day"
WRONG = "Tern43"


def check_nothing_readable(work):
    """No file under work holds the word or the password, in any letter case, in its bytes or
    deciphered by the classic cipher, line by line or as a whole."""
    secrets = [WORD.lower().encode(), PASSWORD.lower().encode()]
    for folder, _, names in os.walk(work):
        for name in names:
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            lines = [line.rstrip(b"\r") for line in data.split(b"\n")]
            for view in [data, decipher(data)] + [decipher(line) for line in lines]:
                for secret in secrets:
                    if secret in view.lower():
                        raise Failure(f"{path} gives {secret!r} back: {view[:200]!r}")


def read_sealed(diary, password):
    done = subprocess.run([sys.executable, READER, diary], input=password + "\n",
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def check_diary(work):
    diary = os.path.join(work, NAME.lower() + ".dry")
    if not open(diary, "rb").read().startswith(b"Wrenfold sealed diary 1\n"):
        raise Failure(f"{diary} is not sealed: {open(diary, 'rb').read()[:60]!r}")
    code, book, error = read_sealed(diary, PASSWORD)
    if code != 0 or PAGE not in book or MEMO not in book:
        raise Failure(f"the reader with the password gave {code}, {book!r}, {error!r}")
    code, book, error = read_sealed(diary, WRONG)
    if code == 0 or WORD in book:
        raise Failure(f"the reader opened the diary with a wrong password: {book!r}")


def sealed_day(program, artefacts):
    deadline = xsession.Deadline(240)
    work = os.path.join(artefacts, "work")
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(work)

    with xsession.Screen(artefacts, deadline, window_manager=True) as screen:
        day = Day(screen, program, work, artefacts)
        try:
            print(f"first start on display {screen.display}, in {work}")
            main = day.first_start("first-run.log", sealed=True)
            day.write(main, PAGE, MEMO)
            day.exit(main, NAME)
            check_nothing_readable(work)
            check_diary(work)
            print("first run: sealed; only the password opens it")

            print("second start, the password in other letter case")
            day.start("second-run.log")
            day.sign_in(NAME, PASSWORD.swapcase())
            main = day.main_window_minimised(refused=("File missing",), again="Identification")
            day.restore(main)
            day.exit(main, NAME)
            check_nothing_readable(work)
            check_diary(work)

            print("third start, a wrong password")
            day.start("third-run.log")
            day.sign_in(NAME, WRONG)
            day.answer(NAME)  # "That password does not open your sealed diary. ..."
            identification = day.wait_window("Identification")
            screen.activate(identification)
            screen.key("Escape")
            if day.process.wait(timeout=30) != 0:
                raise Failure(f"cancelled sign-in ended with status {day.process.returncode}")
        except Failure:
            day.shot("failure")
            raise


def main():
    if importlib.util.find_spec("nacl") is None:
        print("SKIPPED: python3-nacl not installed (scripts/install-deps.sh installs it)")
        return xsession.SKIP
    return xsession.run_day(__doc__.splitlines()[0], "e2e-sealed-day", sealed_day,
                            ("first-run.log", "second-run.log", "third-run.log"),
                            "a sealed day: nothing readable on disk, only the password opens it")


if __name__ == "__main__":
    sys.exit(main())
