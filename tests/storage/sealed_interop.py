#!/usr/bin/env python3
"""The sealed diary format between this program and an independent implementation.

The independent side is libsodium through python3-nacl, driven here from the format as the
README describes it, and the README's own reader (scripts/read-sealed.py):
  (a) files the C++ code sealed open with the README's reader (as a module and as a program);
  (b) files sealed here open with the C++ code, and a file sealed here with a changed byte does not;
  (c) the README shows the reader as it is in scripts/;
  (d) a diary the program saves (its own preferences and save) opens with the README's reader
      and holds the book in the plain form, and no file in its folder holds the page's word or
      the password; a diary sealed here opens in the program's sign-in and load;
  (e) the reader folds passwords as the program does, every code point alike, so a password of
      letters that lower-casing folds otherwise (final sigma, dotted capital I) opens a diary
      the program saved, typed in another case.
  --write-vector PATH writes the committed known-answer file that the C++ tests open.
  --write-diary-vector PATH writes the committed known-answer diary (diary_book(), sealed
      under "sesame street") that the C++ tests load as a user's diary.
Exit code 77 (skipped) when python3-nacl is not installed.
"""
import argparse
import base64
import importlib.util
import os
import subprocess
import sys
import tempfile

try:
    from nacl import bindings, pwhash
except ImportError:
    print("python3-nacl is not installed: skipped")
    sys.exit(77)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIRST_LINE = b"Wrenfold sealed diary 1\n"
CHUNK = 65536
LOW_OPS, LOW_MEM = 1, 8192

# The known-answer vector: its password and book (the C++ test holds the same).
VECTOR_PASSWORD = b"correct horse battery staple"


def vector_book() -> bytes:
    lines = [f"Page {i}: caf\u00e9 \u2014 the known-answer diary \u2713\r\n" for i in range(2000)]
    return "".join(lines).encode("utf-8")[:70000]


def b64(data: bytes) -> bytes:
    return base64.b64encode(data)


def seal(book: bytes, password: bytes, ops=LOW_OPS, mem=LOW_MEM) -> bytes:
    salt = os.urandom(16)
    params = b"argon2id opslimit=%d memlimit=%d salt=%s\n" % (ops, mem, b64(salt))
    kek = pwhash.argon2id.kdf(32, password, salt, opslimit=ops, memlimit=mem)
    key = bindings.crypto_secretstream_xchacha20poly1305_keygen()
    nonce = os.urandom(24)
    wrapped = bindings.crypto_aead_xchacha20poly1305_ietf_encrypt(key, FIRST_LINE + params, nonce, kek)
    out = [FIRST_LINE, params, b"key nonce=%s wrapped=%s\n" % (b64(nonce), b64(wrapped))]
    state = bindings.crypto_secretstream_xchacha20poly1305_state()
    out.append(bindings.crypto_secretstream_xchacha20poly1305_init_push(state, key))
    pieces = [book[i:i + CHUNK] for i in range(0, len(book), CHUNK)] or [b""]
    for i, piece in enumerate(pieces):
        tag = (bindings.crypto_secretstream_xchacha20poly1305_TAG_FINAL if i == len(pieces) - 1
               else bindings.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)
        c = bindings.crypto_secretstream_xchacha20poly1305_push(state, piece, FIRST_LINE, tag)
        out.append(len(c).to_bytes(4, "little") + c)
    return b"".join(out)


def load_reader():
    spec = importlib.util.spec_from_file_location("read_sealed", os.path.join(ROOT, "scripts", "read-sealed.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def books():
    yield b""
    yield "one page \u00e9\r\n".encode("utf-8")
    for size in (CHUNK - 1, CHUNK, CHUNK + 1, 3 * CHUNK + 17):
        yield bytes((i * 7 + 3) % 256 for i in range(size))


def tool(args, password: bytes, tool_path: str) -> int:
    return subprocess.run([tool_path, *args], input=password + b"\n",
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode


def check(condition: bool, what: str, failures: list) -> None:
    if not condition:
        failures.append(what)


TERMINATOR = b"'twas brillig and the slithy toves...all mimsy were..."


def diary_book() -> bytes:
    """The book the seal tool's save-diary writes, in the plain form (UTF-8, with the mark)."""
    out = [b"\xef\xbb\xbf"]
    for i in (1, 2, 3):
        out += [b"memo %d\r\n" % i, b"Monday, 4 March 2024\r\n",
                ("Page %d: caf\u00e9 \u2713 Zebrafinch\r\n" % i).encode("utf-8"),
                b"its second line\r\n", TERMINATOR + b"\r\n"]
    out += [b"today\r\n", b"Tuesday, 5 March 2024\r\n", b"today's page\r\n", TERMINATOR + b"\r\n"]
    return b"".join(out)


def diary_level(tool_path: str, reader, failures: list) -> None:
    password = b"sesame street"
    book = diary_book()
    with tempfile.TemporaryDirectory() as folder:
        code = subprocess.run([tool_path, "save-diary", folder, str(LOW_OPS), str(LOW_MEM)],
                              input=password + b"\n", capture_output=True)
        check(code.returncode == 0, "the program saves a sealed diary: " + code.stderr.decode(), failures)
        for name in ("anna.dry", "temp.tmp"):
            data = open(os.path.join(folder, name), "rb").read()
            check(reader.open_sealed(data, password) == book, f"the reader opens {name}", failures)
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                data = open(path, "rb").read()
                check(b"Zebrafinch" not in data and password not in data and b"sesame" not in data,
                      f"{name} holds neither the page's word nor the password", failures)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "anna.dry"), "wb") as f:
            f.write(seal(book, password))
        loaded = subprocess.run([tool_path, "load-diary", folder], input=password + b"\n", capture_output=True)
        check(loaded.returncode == 0 and loaded.stdout == book,
              "the program loads a diary sealed here: " + loaded.stderr.decode(), failures)
        refused = subprocess.run([tool_path, "load-diary", folder], input=b"another\n", capture_output=True)
        check(refused.returncode == 1, "the program refuses another password", failures)


# Passwords typed at sealing and at reading, where lower() and casefold() part from the folding.
HARD_PASSWORDS = [("ΟΔΟΣ İz", "οδος İZ"), ("Straße ẞ", "STRAßE ß"),
                  ("µ ſ K ǅ", "μ s k ǆ"), ("ꭰꮿ 𐐀", "ᎠᏯ 𐐨")]


def folding_level(tool_path: str, reader, failures: list) -> None:
    every = "".join(chr(c) for c in range(1, 0x110000) if not 0xD800 <= c <= 0xDFFF)
    folded = subprocess.run([tool_path, "fold"], input=every.encode("utf-8"), capture_output=True)
    check(folded.returncode == 0, "the program folds: " + folded.stderr.decode(), failures)
    program, script = folded.stdout.decode("utf-8"), reader.fold(every).decode("utf-8")
    differing = [f"U+{ord(a):04X}" for a, b in zip(program, script) if a != b]
    check(len(program) == len(script) and not differing,
          "the reader folds every code point as the program does: " + " ".join(differing[:10]), failures)
    for sealed_as, typed in HARD_PASSWORDS:
        password = subprocess.run([tool_path, "fold"], input=sealed_as.encode("utf-8"),
                                  capture_output=True).stdout
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([tool_path, "save-diary", folder, str(LOW_OPS), str(LOW_MEM)],
                           input=password + b"\n", capture_output=True)
            opened = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "read-sealed.py"),
                                     os.path.join(folder, "anna.dry")],
                                    input=typed.encode("utf-8") + b"\n", capture_output=True)
            check(opened.returncode == 0 and opened.stdout == diary_book(),
                  f"read-sealed.py opens a diary sealed as {sealed_as!r} with {typed!r}: "
                  + opened.stderr.decode(), failures)


def run(tool_path: str) -> int:
    reader = load_reader()
    failures = []
    with open(os.path.join(ROOT, "scripts", "read-sealed.py"), encoding="utf-8") as f:
        reader_text = f.read().rstrip("\n")
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        check("```python\n" + reader_text + "\n```" in f.read(),
              "the README shows scripts/read-sealed.py as it is", failures)
    password = b"a folded password \xc3\xa9"
    with tempfile.TemporaryDirectory() as tmp:
        plain_path, sealed_path, back_path = (os.path.join(tmp, n) for n in ("plain", "sealed", "back"))
        for book in books():
            # (a) sealed by the C++ code, opened here and by the README's reader program.
            with open(plain_path, "wb") as f:
                f.write(book)
            check(tool(["seal", str(LOW_OPS), str(LOW_MEM), plain_path, sealed_path], password, tool_path) == 0,
                  f"C++ seals {len(book)} bytes", failures)
            data = open(sealed_path, "rb").read()
            check(reader.open_sealed(data, password) == book, f"reader opens {len(book)} bytes", failures)
            program = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "read-sealed.py"), sealed_path],
                                     input=password + b"\n", capture_output=True)
            check(program.returncode == 0 and program.stdout == book,
                  f"read-sealed.py prints {len(book)} bytes", failures)
            try:
                reader.open_sealed(data, b"another password")
                failures.append("reader opens with another password")
            except reader.NotOpened:
                pass
            # (b) sealed here, opened by the C++ code; one changed byte in the last chunk is refused.
            data = seal(book, password)
            with open(sealed_path, "wb") as f:
                f.write(data)
            code = tool(["open", sealed_path, back_path], password, tool_path)
            check(code == 0 and open(back_path, "rb").read() == book, f"C++ opens {len(book)} bytes", failures)
            with open(sealed_path, "wb") as f:
                f.write(data[:-1] + bytes([data[-1] ^ 1]))
            check(tool(["open", sealed_path, back_path], password, tool_path) == 1,
                  f"C++ refuses a changed byte in {len(book)} bytes", failures)
    diary_level(tool_path, reader, failures)
    folding_level(tool_path, reader, failures)
    for failure in failures:
        print("FAILED:", failure)
    print("interop:", "ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", help="the seal-tool program")
    parser.add_argument("--write-vector", help="write the known-answer file here")
    parser.add_argument("--write-diary-vector", help="write the known-answer diary here")
    args = parser.parse_args()
    if args.write_diary_vector:
        with open(args.write_diary_vector, "wb") as f:
            f.write(seal(diary_book(), b"sesame street", ops=2, mem=65536))
        return 0
    if args.write_vector:
        with open(args.write_vector, "wb") as f:
            f.write(seal(vector_book(), VECTOR_PASSWORD, ops=2, mem=65536))
        return 0
    if not args.tool:
        parser.error("--tool is required")
    return run(args.tool)


if __name__ == "__main__":
    sys.exit(main())
