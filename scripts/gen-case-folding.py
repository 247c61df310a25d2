#!/usr/bin/env python3
"""Writes the password folding table from the Unicode Character Database's CaseFolding.txt.

    python3 scripts/gen-case-folding.py [/usr/share/unicode/CaseFolding.txt]

Passwords are folded by Unicode simple case folding (the mappings of status C and S), code
point by code point. The same table goes into the program (src/storage/CaseFoldingTable.inc)
and into the README's reader (scripts/read-sealed.py, and its copy in README.md), so the two
fold every password alike whatever Unicode data Qt or Python carry. The table is runs
(first code point, count, difference, step): count code points first, first + step, ... map
to themselves plus the difference. Debian's unicode-data package holds the file.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CPP = os.path.join(ROOT, "src", "storage", "CaseFoldingTable.inc")
SCRIPT = os.path.join(ROOT, "scripts", "read-sealed.py")
README = os.path.join(ROOT, "README.md")
BEGIN = "# Unicode simple case folding"
END = "# (end of the generated table)"


def read_mappings(path):
    version, mappings = None, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            found = re.match(r"# CaseFolding-(\d+\.\d+\.\d+)\.txt", line)
            if found:
                version = found.group(1)
            fields = [part.strip() for part in line.split("#", 1)[0].split(";")]
            if len(fields) >= 3 and fields[1] in ("C", "S"):
                mappings[int(fields[0], 16)] = int(fields[2], 16)
    if version is None or not mappings:
        sys.exit(f"{path} is not CaseFolding.txt")
    return version, mappings


def runs_of(mappings):
    left, runs = dict(mappings), []
    while left:
        first = min(left)
        delta = left[first] - first
        best = (1, 1)
        for step in (1, 2):
            count = 1
            while left.get(first + count * step, None) == first + count * step + delta:
                count += 1
            if count > best[0]:
                best = (count, step)
        count, step = best
        for k in range(count):
            del left[first + k * step]
        runs.append((first, count, delta, step))
    expanded = {first + k * step: first + k * step + delta
                for first, count, delta, step in runs for k in range(count)}
    assert expanded == mappings
    return runs


def python_block(version, runs):
    rows = [f"{BEGIN} (CaseFolding-{version}.txt, status C and S), written by",
            "# scripts/gen-case-folding.py: runs of (first, count, difference, step).",
            "FOLDING_RUNS = ("]
    cells = [f"(0x{first:X}, {count}, {delta}, {step})," for first, count, delta, step in runs]
    line = "   "
    for cell in cells:
        if len(line) + 1 + len(cell) > 99:
            rows.append(line)
            line = "   "
        line += " " + cell
    rows.append(line)
    rows.append(")")
    rows.append(END)
    return "\n".join(rows)


def main() -> int:
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/CaseFolding.txt"
    version, mappings = read_mappings(source)
    runs = runs_of(mappings)
    with open(CPP, "w", encoding="utf-8") as f:
        f.write(f"// Unicode simple case folding (CaseFolding-{version}.txt, status C and S), "
                "written by\n// scripts/gen-case-folding.py: runs of {first, count, difference, "
                "step}.\n")
        f.write(f'#define WRENFOLD_CASE_FOLDING_VERSION "{version}"\n')
        for first, count, delta, step in runs:
            f.write(f"{{0x{first:X}, {count}, {delta}, {step}}},\n")
    with open(SCRIPT, encoding="utf-8") as f:
        old_script = f.read()
    start, end = old_script.index(BEGIN), old_script.index(END) + len(END)
    new_script = old_script[:start] + python_block(version, runs) + old_script[end:]
    with open(SCRIPT, "w", encoding="utf-8") as f:
        f.write(new_script)
    with open(README, encoding="utf-8") as f:
        readme = f.read()
    if old_script.rstrip("\n") in readme:
        with open(README, "w", encoding="utf-8") as f:
            f.write(readme.replace(old_script.rstrip("\n"), new_script.rstrip("\n")))
    else:
        print("README.md does not hold scripts/read-sealed.py as it was: copy it by hand")
    print(f"{len(mappings)} mappings of Unicode {version} in {len(runs)} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
