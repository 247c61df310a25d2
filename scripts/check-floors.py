#!/usr/bin/env python3
"""Checks the floors of src/ (ARCHITECTURE.md): every #include "folder/File.h" must run from a folder to one on
its own floor or below, no two folders may include each other (nor close a longer circle), and
the floors without Qt include no Qt header. Prints each breach and exits 1 when there is one.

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
    ["lifecycle/forms", "lifecycle/system"],
]
# Folders that build without Qt: the storage core and the system services under it.
WITHOUT_QT = {"storage", "lifecycle/system"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def floor_of(folder):
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    breaches = []
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.parent.relative_to(src).as_posix()
        here = floor_of(folder)
        name = path.relative_to(src).as_posix()
        if here is None:
            breaches.append(f"{name}: its folder {folder}/ stands on no floor")
            continue
        for kind, target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == "<":
                if folder in WITHOUT_QT and re.match(r"Q[A-Za-z]*(/|$)", target):
                    breaches.append(f"{name}: includes <{target}>, but {folder}/ builds without Qt")
                continue
            if "/" not in target:
                continue
            other = target.rsplit("/", 1)[0]
            there = floor_of(other)
            if there is None:
                continue  # a generated header or one of another project
            if other != folder:
                edges.setdefault(folder, set()).add(other)
            if there < here:
                breaches.append(f"{name}: includes {target}, a floor above {folder}/")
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
    for line in breaches:
        print(line)
    if breaches:
        print(f"{len(breaches)} breach(es) of the floors of {src}")
        return 1
    print(f"the floors of {src} hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
