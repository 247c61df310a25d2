#!/usr/bin/env python3
"""Prints the book of a sealed Wrenfold diary (the form "Wrenfold sealed diary 1").

    python3 scripts/read-sealed.py anna.dry > anna.txt

The password is asked for (or read from the first line of standard input when that is not a
terminal). Wrenfold folds passwords to lower case before it uses them, so this does too.
Needs python3-nacl (Debian's package of PyNaCl, over libsodium).
"""
import base64
import getpass
import sys

from nacl import bindings, pwhash

FIRST_LINE = b"Wrenfold sealed diary 1\n"
MAX_PLAIN_CHUNK = 65536
ABYTES = bindings.crypto_secretstream_xchacha20poly1305_ABYTES  # 17
TAG_MESSAGE = bindings.crypto_secretstream_xchacha20poly1305_TAG_MESSAGE  # 0
TAG_FINAL = bindings.crypto_secretstream_xchacha20poly1305_TAG_FINAL  # 3


class NotOpened(Exception):
    pass


def field(line: bytes, name: bytes) -> bytes:
    for part in line.split(b" ")[1:]:
        key, _, value = part.partition(b"=")
        if key == name:
            return value
    raise NotOpened("damaged header: no " + name.decode())


def open_sealed(data: bytes, password: bytes) -> bytes:
    if not data.startswith(FIRST_LINE):
        raise NotOpened("not a sealed diary of version 1")
    end2 = data.index(b"\n", len(FIRST_LINE)) + 1
    end3 = data.index(b"\n", end2) + 1
    params, keyline = data[len(FIRST_LINE):end2 - 1], data[end2:end3 - 1]
    if not params.startswith(b"argon2id ") or not keyline.startswith(b"key "):
        raise NotOpened("damaged header")
    ops, mem = int(field(params, b"opslimit")), int(field(params, b"memlimit"))
    if ops > 6 or mem > 256 << 20:  # twice what Wrenfold writes
        raise NotOpened("key derivation parameters out of range")
    salt = base64.b64decode(field(params, b"salt"), validate=True)
    kek = pwhash.argon2id.kdf(32, password, salt, opslimit=ops, memlimit=mem)
    nonce = base64.b64decode(field(keyline, b"nonce"), validate=True)
    wrapped = base64.b64decode(field(keyline, b"wrapped"), validate=True)
    try:  # associated data: lines 1 and 2 with their line ends
        key = bindings.crypto_aead_xchacha20poly1305_ietf_decrypt(wrapped, data[:end2], nonce, kek)
    except Exception:
        raise NotOpened("wrong password") from None
    state = bindings.crypto_secretstream_xchacha20poly1305_state()
    bindings.crypto_secretstream_xchacha20poly1305_init_pull(state, data[end3:end3 + 24], key)
    at, book, tag = end3 + 24, [], TAG_MESSAGE
    while tag != TAG_FINAL:
        if at + 4 > len(data):
            raise NotOpened("damaged: cut short")
        n = int.from_bytes(data[at:at + 4], "little")
        chunk = data[at + 4:at + 4 + n]
        if not ABYTES <= n <= MAX_PLAIN_CHUNK + ABYTES or len(chunk) != n:
            raise NotOpened("damaged: bad chunk length or cut short")
        try:  # associated data of every chunk: line 1 with its line end
            plain, tag = bindings.crypto_secretstream_xchacha20poly1305_pull(state, chunk, FIRST_LINE)
        except Exception:
            raise NotOpened("damaged: a chunk fails authentication") from None
        if tag not in (TAG_MESSAGE, TAG_FINAL):
            raise NotOpened("damaged: unknown chunk tag")
        book.append(plain)
        at += 4 + n
    if at != len(data):
        raise NotOpened("damaged: bytes after the last chunk")
    return b"".join(book)


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: read-sealed.py <user>.dry", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    typed = getpass.getpass() if sys.stdin.isatty() else sys.stdin.readline().rstrip("\r\n")
    try:
        book = open_sealed(data, typed.lower().encode("utf-8"))
    except NotOpened as e:
        print(f"{sys.argv[1]}: {e}", file=sys.stderr)
        return 1
    sys.stdout.buffer.write(book)
    return 0


if __name__ == "__main__":
    sys.exit(main())
