#!/usr/bin/env python3
"""Checks the floors of src/ (ARCHITECTURE.md): every include of a file of src/ must run from a
folder to one on its own floor or below, no two folders may include each other (nor close a
longer circle), and the floors without Qt include no Qt header. Every include is resolved to a
real file, as the compiler would find it (beside the including file, then from src/); one that
resolves nowhere, or is not a plain file name at all (#include MACRO), is a breach too, since
the check could not place it. Prints each breach and exits 1 when there is one.

    check-floors.py [src folder]
"""
import pathlib
import re
import sys

# Floors from the top down; a folder may include its own floor and the floors below it.
FLOORS = [
    ["app"],
    ["window", "settings", "lifecycle"],
    ["storage"],
    ["forms", "system"],
]
# Folders that build without Qt: the storage core and the system services under it.
WITHOUT_QT = {"storage", "system"}
# Headers the build generates (not in src/), which any floor may include.
GENERATED = {"BuildSettings.h"}
# The files of src/ that are not C++ and include nothing.
NOT_SOURCE = {".txt", ".in", ".md"}

DIRECTIVE = re.compile(r"^\s*#\s*include\b(.*)$", re.M)
NAMED = re.compile(r'^\s*([<"])([^">]+)[">]')


def floor_of(folder):
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def resolve(src, path, kind, target):
    """The file of src/ that the include names, "" for one outside src/, None for one that
    resolves nowhere."""
    candidates = ([path.parent / target] if kind == '"' else []) + [src / target]
    for candidate in candidates:
        if candidate.is_file():
            real = candidate.resolve()
            try:
                real.relative_to(src.resolve())
            except ValueError:
                return None  # a quoted include that climbs out of src/
            return real
    if kind == '"' and target not in GENERATED:
        return None
    return ""


def check(src):
    breaches = []
    edges = {}
    root = src.resolve()
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix in NOT_SOURCE or path.name == "CMakeLists.txt":
            continue
        name = path.relative_to(src).as_posix()
        folder = path.parent.relative_to(src).as_posix()
        here = floor_of(folder)
        if here is None:
            breaches.append(f"{name}: its folder {folder}/ stands on no floor")
            continue
        try:
            text = path.read_text(encoding="utf-8-sig")
        except UnicodeDecodeError:
            breaches.append(f"{name}: not UTF-8 text, its includes cannot be read")
            continue
        for directive in DIRECTIVE.findall(text):
            named = NAMED.match(directive)
            if not named:
                breaches.append(f"{name}: #include{directive} names no file the check can place")
                continue
            kind, target = named.groups()
            shown = f"{kind}{target}{'>' if kind == '<' else kind}"
            if kind == "<" and folder in WITHOUT_QT and re.match(r"Q[A-Za-z]*(/|$)", target):
                breaches.append(f"{name}: includes {shown}, but {folder}/ builds without Qt")
                continue
            real = resolve(src, path, kind, target)
            if real is None:
                breaches.append(f"{name}: includes {shown}, which is no file of {src}")
                continue
            if real == "":
                continue  # a header of the system, Qt or another library
            other = real.parent.relative_to(root).as_posix()
            there = floor_of(other)
            if there is None:
                breaches.append(f"{name}: includes {shown}, whose folder {other}/ stands on no floor")
                continue
            if other != folder:
                edges.setdefault(folder, set()).add(other)
            if there < here:
                breaches.append(f"{name}: includes {shown} ({other}/), a floor above {folder}/")
    # No circles among the folders.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                circle = trail[trail.index(nxt):] + [nxt]
                breaches.append("folders include each other: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return breaches


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    breaches = check(src)
    for line in breaches:
        print(line)
    if breaches:
        print(f"{len(breaches)} breach(es) of the floors of {src}")
        return 1
    print(f"the floors of {src} hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
