#!/usr/bin/env python3
"""Writes a user's diary and preferences files the way Wrenfold stores them, for benchmarks
and end-to-end checks. An implementation of its own, independent of the program's code.

    make-diary.py FOLDER NAME PASSWORD PAGES [--plain] [--page-bytes N] [--today-page]
"""
import argparse
import datetime
import os
import random

KEY = os.environ.get("WRENFOLD_CIPHER_KEY", "iqfozrqahsqjjsrndkhtqyfwtczgemi")
MARKER = b"msvcrt.dll"
TERMINATOR = b"'twas brillig and the slithy toves...all mimsy were..."
WORDS = ("the morning was grey and the garden wet after the rain we walked to the harbour "
         "and talked about the summer letters from home arrived late again tonight").split()


def encipher(line: bytes) -> bytes:
    return bytes(((c ^ ord(KEY[i % 31])) + 32) for i, c in enumerate(line))


def long_date(day: datetime.date) -> bytes:
    # The long date form of the en_US locale, as the program writes it there.
    return day.strftime("%A, %B %-d, %Y").encode("cp1252")


def page_text(rng: random.Random, size: int) -> bytes:
    lines, line, total = [], [], 0
    while total < size:
        word = rng.choice(WORDS)
        line.append(word)
        total += len(word) + 1
        if len(line) >= rng.randint(8, 16):
            lines.append(" ".join(line))
            line = []
    if line:
        lines.append(" ".join(line))
    return "\r\n".join(lines).encode("cp1252")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("name")
    parser.add_argument("password")
    parser.add_argument("pages", type=int)
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--page-bytes", type=int, default=2300)
    parser.add_argument("--today-page", action="store_true",
                        help="date the last page today instead of yesterday")
    args = parser.parse_args()

    rng = random.Random(1)
    today = datetime.date.today()
    last = today if args.today_page else today - datetime.timedelta(days=1)
    out = []
    if not args.plain:
        out.append(MARKER)
    for i in range(args.pages):
        day = last - datetime.timedelta(days=args.pages - 1 - i)
        memo = f"Page {i + 1}".encode()
        text = page_text(rng, args.page_bytes)
        if args.plain:
            out += [memo, long_date(day), *text.split(b"\r\n"), TERMINATOR]
        else:
            out += [encipher(memo), encipher(long_date(day)), encipher(text),
                    encipher(TERMINATOR)]
    diary = os.path.join(args.folder, args.name.lower() + ".dry")
    with open(diary, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in out))

    prefs = [args.password.encode(), b"", b"False", b"False", b"False", b" 10",
             b"Times New Roman", b"12", b"False" if args.plain else b"True",
             b" " + str(args.pages).encode()]
    with open(os.path.join(args.folder, args.name.lower() + ".prf"), "wb") as f:
        f.write(MARKER + b"\r\n" + b"".join(encipher(p) + b"\r\n" for p in prefs))
    os.chmod(diary, 0o600)


if __name__ == "__main__":
    main()
