#!/usr/bin/env python3
"""Prints the book of a sealed Wrenfold diary (the form "Wrenfold sealed diary 1").

    python3 scripts/read-sealed.py anna.dry > anna.txt

The password is asked for (or read from the first line of standard input when that is not a
terminal). Wrenfold folds passwords by Unicode simple case folding, code point by code point
(Python's lower() and casefold() fold otherwise), so this does the same from the table below.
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


# Unicode simple case folding (CaseFolding-15.0.0.txt, status C and S), written by
# scripts/gen-case-folding.py: runs of (first, count, difference, step).
FOLDING_RUNS = (
    (0x41, 26, 32, 1), (0xB5, 1, 775, 1), (0xC0, 23, 32, 1), (0xD8, 7, 32, 1), (0x100, 24, 1, 2),
    (0x132, 3, 1, 2), (0x139, 8, 1, 2), (0x14A, 23, 1, 2), (0x178, 1, -121, 1), (0x179, 3, 1, 2),
    (0x17F, 1, -268, 1), (0x181, 1, 210, 1), (0x182, 2, 1, 2), (0x186, 1, 206, 1),
    (0x187, 1, 1, 1), (0x189, 2, 205, 1), (0x18B, 1, 1, 1), (0x18E, 1, 79, 1), (0x18F, 1, 202, 1),
    (0x190, 1, 203, 1), (0x191, 1, 1, 1), (0x193, 1, 205, 1), (0x194, 1, 207, 1),
    (0x196, 1, 211, 1), (0x197, 1, 209, 1), (0x198, 1, 1, 1), (0x19C, 1, 211, 1),
    (0x19D, 1, 213, 1), (0x19F, 1, 214, 1), (0x1A0, 3, 1, 2), (0x1A6, 1, 218, 1), (0x1A7, 1, 1, 1),
    (0x1A9, 1, 218, 1), (0x1AC, 1, 1, 1), (0x1AE, 1, 218, 1), (0x1AF, 1, 1, 1), (0x1B1, 2, 217, 1),
    (0x1B3, 2, 1, 2), (0x1B7, 1, 219, 1), (0x1B8, 1, 1, 1), (0x1BC, 1, 1, 1), (0x1C4, 1, 2, 1),
    (0x1C5, 1, 1, 1), (0x1C7, 1, 2, 1), (0x1C8, 1, 1, 1), (0x1CA, 1, 2, 1), (0x1CB, 9, 1, 2),
    (0x1DE, 9, 1, 2), (0x1F1, 1, 2, 1), (0x1F2, 2, 1, 2), (0x1F6, 1, -97, 1), (0x1F7, 1, -56, 1),
    (0x1F8, 20, 1, 2), (0x220, 1, -130, 1), (0x222, 9, 1, 2), (0x23A, 1, 10795, 1),
    (0x23B, 1, 1, 1), (0x23D, 1, -163, 1), (0x23E, 1, 10792, 1), (0x241, 1, 1, 1),
    (0x243, 1, -195, 1), (0x244, 1, 69, 1), (0x245, 1, 71, 1), (0x246, 5, 1, 2),
    (0x345, 1, 116, 1), (0x370, 2, 1, 2), (0x376, 1, 1, 1), (0x37F, 1, 116, 1), (0x386, 1, 38, 1),
    (0x388, 3, 37, 1), (0x38C, 1, 64, 1), (0x38E, 2, 63, 1), (0x391, 17, 32, 1), (0x3A3, 9, 32, 1),
    (0x3C2, 1, 1, 1), (0x3CF, 1, 8, 1), (0x3D0, 1, -30, 1), (0x3D1, 1, -25, 1), (0x3D5, 1, -15, 1),
    (0x3D6, 1, -22, 1), (0x3D8, 12, 1, 2), (0x3F0, 1, -54, 1), (0x3F1, 1, -48, 1),
    (0x3F4, 1, -60, 1), (0x3F5, 1, -64, 1), (0x3F7, 1, 1, 1), (0x3F9, 1, -7, 1), (0x3FA, 1, 1, 1),
    (0x3FD, 3, -130, 1), (0x400, 16, 80, 1), (0x410, 32, 32, 1), (0x460, 17, 1, 2),
    (0x48A, 27, 1, 2), (0x4C0, 1, 15, 1), (0x4C1, 7, 1, 2), (0x4D0, 48, 1, 2), (0x531, 38, 48, 1),
    (0x10A0, 38, 7264, 1), (0x10C7, 1, 7264, 1), (0x10CD, 1, 7264, 1), (0x13F8, 6, -8, 1),
    (0x1C80, 1, -6222, 1), (0x1C81, 1, -6221, 1), (0x1C82, 1, -6212, 1), (0x1C83, 2, -6210, 1),
    (0x1C85, 1, -6211, 1), (0x1C86, 1, -6204, 1), (0x1C87, 1, -6180, 1), (0x1C88, 1, 35267, 1),
    (0x1C90, 43, -3008, 1), (0x1CBD, 3, -3008, 1), (0x1E00, 75, 1, 2), (0x1E9B, 1, -58, 1),
    (0x1E9E, 1, -7615, 1), (0x1EA0, 48, 1, 2), (0x1F08, 8, -8, 1), (0x1F18, 6, -8, 1),
    (0x1F28, 8, -8, 1), (0x1F38, 8, -8, 1), (0x1F48, 6, -8, 1), (0x1F59, 4, -8, 2),
    (0x1F68, 8, -8, 1), (0x1F88, 8, -8, 1), (0x1F98, 8, -8, 1), (0x1FA8, 8, -8, 1),
    (0x1FB8, 2, -8, 1), (0x1FBA, 2, -74, 1), (0x1FBC, 1, -9, 1), (0x1FBE, 1, -7173, 1),
    (0x1FC8, 4, -86, 1), (0x1FCC, 1, -9, 1), (0x1FD8, 2, -8, 1), (0x1FDA, 2, -100, 1),
    (0x1FE8, 2, -8, 1), (0x1FEA, 2, -112, 1), (0x1FEC, 1, -7, 1), (0x1FF8, 2, -128, 1),
    (0x1FFA, 2, -126, 1), (0x1FFC, 1, -9, 1), (0x2126, 1, -7517, 1), (0x212A, 1, -8383, 1),
    (0x212B, 1, -8262, 1), (0x2132, 1, 28, 1), (0x2160, 16, 16, 1), (0x2183, 1, 1, 1),
    (0x24B6, 26, 26, 1), (0x2C00, 48, 48, 1), (0x2C60, 1, 1, 1), (0x2C62, 1, -10743, 1),
    (0x2C63, 1, -3814, 1), (0x2C64, 1, -10727, 1), (0x2C67, 3, 1, 2), (0x2C6D, 1, -10780, 1),
    (0x2C6E, 1, -10749, 1), (0x2C6F, 1, -10783, 1), (0x2C70, 1, -10782, 1), (0x2C72, 1, 1, 1),
    (0x2C75, 1, 1, 1), (0x2C7E, 2, -10815, 1), (0x2C80, 50, 1, 2), (0x2CEB, 2, 1, 2),
    (0x2CF2, 1, 1, 1), (0xA640, 23, 1, 2), (0xA680, 14, 1, 2), (0xA722, 7, 1, 2),
    (0xA732, 31, 1, 2), (0xA779, 2, 1, 2), (0xA77D, 1, -35332, 1), (0xA77E, 5, 1, 2),
    (0xA78B, 1, 1, 1), (0xA78D, 1, -42280, 1), (0xA790, 2, 1, 2), (0xA796, 10, 1, 2),
    (0xA7AA, 1, -42308, 1), (0xA7AB, 1, -42319, 1), (0xA7AC, 1, -42315, 1), (0xA7AD, 1, -42305, 1),
    (0xA7AE, 1, -42308, 1), (0xA7B0, 1, -42258, 1), (0xA7B1, 1, -42282, 1), (0xA7B2, 1, -42261, 1),
    (0xA7B3, 1, 928, 1), (0xA7B4, 8, 1, 2), (0xA7C4, 1, -48, 1), (0xA7C5, 1, -42307, 1),
    (0xA7C6, 1, -35384, 1), (0xA7C7, 2, 1, 2), (0xA7D0, 1, 1, 1), (0xA7D6, 2, 1, 2),
    (0xA7F5, 1, 1, 1), (0xAB70, 80, -38864, 1), (0xFF21, 26, 32, 1), (0x10400, 40, 40, 1),
    (0x104B0, 36, 40, 1), (0x10570, 19, 39, 2), (0x10571, 5, 39, 2), (0x1057D, 7, 39, 2),
    (0x1058D, 3, 39, 2), (0x10595, 1, 39, 1), (0x10C80, 51, 64, 1), (0x118A0, 32, 32, 1),
    (0x16E40, 32, 32, 1), (0x1E900, 34, 34, 1),
)
# (end of the generated table)
FOLDING = {first + k * step: chr(first + k * step + delta)
           for first, count, delta, step in FOLDING_RUNS for k in range(count)}


def fold(typed: str) -> bytes:
    """The password as Wrenfold derives its keys from it: folded, in UTF-8."""
    return "".join(FOLDING.get(ord(c), c) for c in typed).encode("utf-8", "surrogateescape")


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
        book = open_sealed(data, fold(typed))
    except NotOpened as e:
        print(f"{sys.argv[1]}: {e}", file=sys.stderr)
        return 1
    sys.stdout.buffer.write(book)
    return 0


if __name__ == "__main__":
    sys.exit(main())
