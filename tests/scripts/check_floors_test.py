#!/usr/bin/env python3
"""scripts/check-floors.py on small trees: a tree that keeps the floors passes, and every way of
writing an include that climbs a floor, or that the check cannot place, fails it."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-floors.py"

# A tree in the shape of src/: the window on top, the forms layer at the bottom.
BASE = {
    "window/DiaryMainForm.h": "#pragma once\n",
    "window/PageLists.h": "#pragma once\n",
    "storage/EntryBook.h": "#pragma once\n#include <string>\n",
    "forms/TextBox.h": '#pragma once\n#include <QString>\n',
    "forms/TextBox.cpp": '#include "forms/TextBox.h"\n#include "BuildSettings.h"\n',
    "system/Clock.h": "#pragma once\n",
    "app/main.cpp": '#include "window/DiaryMainForm.h"\n#include "storage/EntryBook.h"\n',
}

BREACHES = [
    ("a parent-relative include of the window", "forms/TextBox.cpp",
     '#include "../window/DiaryMainForm.h"\n'),
    ("two folders up to the window", "forms/TextBox.cpp",
     '#include "../../window/DiaryMainForm.h"\n'),
    ("a dot-relative include", "forms/TextBox.cpp", '#include "./window/PageLists.h"\n'),
    ("the window in angle brackets", "forms/TextBox.cpp", "#include <window/PageLists.h>\n"),
    ("an include through a macro", "forms/TextBox.cpp",
     "#define WHERE \"window/PageLists.h\"\n#include WHERE\n"),
    ("a .hpp file", "forms/Extra.hpp", '#include "window/PageLists.h"\n'),
    ("an .inl file", "storage/Inline.inl", '#include "window/PageLists.h"\n'),
    ("an .ipp file", "storage/Inline.ipp", '#include "window/PageLists.h"\n'),
    ("a header starting with a byte order mark", "forms/Bom.h",
     '\ufeff#include "window/PageLists.h"\n'),
    ("a quoted include of no file", "storage/EntryBook.cpp", '#include "storage/Missing.h"\n'),
    ("Qt in the storage core", "storage/EntryBook.cpp", "#include <QString>\n"),
    ("a folder on no floor", "elsewhere/Thing.cpp", "int x;\n"),
    ("two folders that include each other", "window/PageLists.cpp",
     '#include "lifecycle/Start.h"\n'),
]


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


class CheckFloors(unittest.TestCase):
    def test_a_tree_that_keeps_its_floors_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(Path(tmp), BASE)
            result = run(Path(tmp))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_trick_fails(self):
        for what, name, text in BREACHES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                files = dict(BASE)
                files[name] = text
                if what == "two folders that include each other":
                    files["lifecycle/Start.h"] = '#pragma once\n#include "window/PageLists.h"\n'
                write_tree(Path(tmp), files)
                result = run(Path(tmp))
                self.assertEqual(result.returncode, 1, f"{what}: {result.stdout}{result.stderr}")
                expected = "include each other" if "each other" in what else name.split("/")[-1]
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
