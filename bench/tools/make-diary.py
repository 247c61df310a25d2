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


# One table for each key position: code c becomes (c XOR k) + 32. Codes 128 to 159 have no
# enciphered form (it would lie above 255); encipher refuses them.
TABLES = [bytes(((c ^ ord(k)) + 32) if (c ^ ord(k)) + 32 <= 255 else 0 for c in range(256))
          for k in KEY]


def encipher(line: bytes) -> bytes:
    if any(128 <= c <= 159 for c in line):
        raise ValueError(f"codes 128 to 159 cannot be enciphered: {line[:40]!r}")
    # The key starts again with every line: position p meets the characters p, p + 31, ...
    out = bytearray(len(line))
    for p, table in enumerate(TABLES):
        out[p::len(KEY)] = line[p::len(KEY)].translate(table)
    return bytes(out)


def long_date(day: datetime.date) -> bytes:
    # The long date form of the en_US locale, as the program writes it there.
    return day.strftime("%A, %B %-d, %Y").encode("cp1252")


def page_text(rng: random.Random, size: int) -> bytes:
    lines, total = [], 0
    while total < size:
        line = " ".join(rng.choices(WORDS, k=rng.randint(8, 16)))
        lines.append(line)
        total += len(line) + 2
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
    if len(KEY) != 31 or not all("a" <= k <= "z" for k in KEY):
        parser.error("the cipher key must be 31 letters a-z")
    # The program's book holds 10001 pages, today's page among them.
    if not 1 <= args.pages <= 10000:
        parser.error("PAGES must be from 1 to 10000")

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
    write_private(os.path.join(args.folder, args.name.lower() + ".dry"),
                  b"".join(line + b"\r\n" for line in out))

    # The password as the program stores it for a new user: in lower case.
    prefs = [args.password.lower().encode(), b"", b"False", b"False", b"False", b" 10",
             b"Times New Roman", b"12", b"False" if args.plain else b"True",
             b" " + str(args.pages).encode()]
    write_private(os.path.join(args.folder, args.name.lower() + ".prf"),
                  MARKER + b"\r\n" + b"".join(encipher(p) + b"\r\n" for p in prefs))


def write_private(path: str, data: bytes) -> None:
    # Readable by the owner only from the start, as the program keeps them.
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
