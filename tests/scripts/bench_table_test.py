#!/usr/bin/env python3
"""scripts/bench-table.py on small JSON files and READMEs: how it reads the targets, finds the
figures and judges them. Runs no benchmark."""

import json
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "bench-table.py"

README = """# A project

Text before the table.

<!-- performance-table begin -->
Measured — by `scripts/bench.sh --update-readme` (not yet run):

| Benchmark | Counter | Target | Figure | Result | What it compares |
|---|---|---|---|---|---|
{rows}
<!-- performance-table end -->

Text after the table.
"""


def readme(*rows):
    return README.format(rows="\n".join(f"| `{b}` | `{c}` | {t} | — | not run | x |"
                                        for b, c, t in rows))


def iteration(name, **counters):
    return {"name": name, "run_name": name, "run_type": "iteration", **counters}


def median(name, **counters):
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate",
            "aggregate_name": "median", **counters}


class BenchTable(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def run_table(self, readme_text, *programs, update=False, slowed=False):
        """Runs the script on one JSON file per program; gives (exit code, {row: (figure,
        result)}, output)."""
        path = self.dir / "README.md"
        path.write_text(readme_text, encoding="utf-8")
        files = []
        for i, benchmarks in enumerate(programs):
            file = self.dir / f"run{i}.json"
            file.write_text(json.dumps({
                "context": {"date": f"2026-12-2{i}T10:00:00+00:00", "num_cpus": 4,
                            "mhz_per_cpu": 3000},
                "benchmarks": benchmarks}), encoding="utf-8")
            files.append(str(file))
        args = [sys.executable, str(SCRIPT), "--readme", str(path)] + files
        if update:
            args.append("--update-readme")
        if slowed:
            args.append("--slowed")
        done = subprocess.run(args, capture_output=True, text=True)
        rows = {}
        lines = done.stdout.splitlines()
        end = next((i for i, line in enumerate(lines) if re.match(r"\d+ targets, ", line)),
                   len(lines))
        for line in lines[1:end]:
            benchmark, counter, _, figure, result = re.split(r"\s{2,}", line)
            rows[(benchmark, counter)] = (figure, result)
        return done.returncode, rows, done

    def test_judges_each_bound(self):
        cases = [
            # bound, figure, result
            ("<= 3", 3.0, "pass"),
            ("<= 3", 3.01, "fail"),
            ("< 0.15", 0.15, "fail"),
            ("< 0.15", 0.149, "pass"),
            (">= 500", 500.0, "pass"),
            (">= 500", 499.0, "fail"),
            ("&gt;= 500", 501.0, "pass"),
            ("-", 7.0, "shown"),
            ("", 7.0, "shown"),
        ]
        for bound, figure, expected in cases:
            with self.subTest(bound=bound, figure=figure):
                code, rows, done = self.run_table(
                    readme(("BM_A", "ratio", bound)), [iteration("BM_A", ratio=figure)])
                self.assertEqual(rows[("BM_A", "ratio")][1], expected, done.stdout)
                self.assertEqual(code, 1 if expected == "fail" else 0)

    def test_a_target_without_its_run_fails(self):
        cases = [
            ("no such benchmark", [iteration("BM_Other", ratio=1.0)], "not run"),
            ("no such counter", [iteration("BM_A", other=1.0)], "no"),
            ("an error", [{"name": "BM_A", "run_name": "BM_A", "run_type": "iteration",
                           "error_occurred": True, "error_message": "broke"}], "error:"),
        ]
        for what, benchmarks, result in cases:
            with self.subTest(what):
                code, _, done = self.run_table(readme(("BM_A", "ratio", "<= 3")), benchmarks)
                self.assertEqual(code, 1)
                self.assertIn(result, done.stdout.splitlines()[1])
                self.assertIn("1 failed", done.stdout)

    def test_names_match_by_whole_parts(self):
        benchmarks = [
            iteration("BM_Open/pages:100000/manual_time", gap=90.0),
            iteration("BM_Open/pages:10000/manual_time", gap=20.0),
            iteration("BM_OpenFast", gap=99.0),
            iteration("BM_Open/pages:10000/mixed:1/real_time", gap=25.0),
            iteration("BM_Gap/10000/iterations:5/manual_time", gap=20.0),
            iteration("BM_Gap/100000/iterations:5/manual_time", gap=60.0),
        ]
        code, rows, done = self.run_table(
            readme(("BM_Open/pages:10000", "gap", "<= 30"),
                   ("BM_Open/mixed:1/pages:10000", "gap", "<= 30"),
                   ("BM_Gap/10000", "gap", "<= 30"), ("BM_Gap/100000", "gap", "<= 50")),
            benchmarks)
        # The first row's worst is 25 (of 20 and 25): neither 100000 pages nor BM_OpenFast.
        self.assertEqual(rows[("BM_Open/pages:10000", "gap")], ("25.0", "pass"), done.stdout)
        self.assertEqual(rows[("BM_Open/mixed:1/pages:10000", "gap")], ("25.0", "pass"))
        # Unnamed arguments by their bare values.
        self.assertEqual(rows[("BM_Gap/10000", "gap")], ("20.0", "pass"))
        self.assertEqual(rows[("BM_Gap/100000", "gap")], ("60.0", "fail"))
        self.assertEqual(code, 1)

    def test_the_worst_of_several_runs_is_judged(self):
        benchmarks = [iteration("BM_S/w:0", t=1.0, mb=700.0), iteration("BM_S/w:1", t=2.5,
                                                                        mb=400.0)]
        _, rows, done = self.run_table(readme(("BM_S", "t", "<= 2"), ("BM_S", "mb", ">= 500")),
                                       benchmarks)
        self.assertEqual(rows[("BM_S", "t")], ("2.50", "fail"), done.stdout)
        self.assertEqual(rows[("BM_S", "mb")], ("400", "fail"))

    def test_the_median_of_the_repetitions_is_the_figure(self):
        cases = [
            ("the median aggregate", [iteration("BM_A", t=9.0), iteration("BM_A", t=1.0),
                                      median("BM_A", t=2.0),
                                      {**median("BM_A", t=5.0), "aggregate_name": "mean"}],
             "2.00"),
            ("the iterations without one", [iteration("BM_A", t=9.0), iteration("BM_A", t=1.0),
                                            iteration("BM_A", t=2.0)], "2.00"),
        ]
        for what, benchmarks, figure in cases:
            with self.subTest(what):
                _, rows, done = self.run_table(readme(("BM_A", "t", "<= 3")), benchmarks)
                self.assertEqual(rows[("BM_A", "t")], (figure, "pass"), done.stdout)

    def test_seconds_come_from_the_real_time(self):
        benchmarks = [iteration("BM_A", real_time=120.0, time_unit="ms")]
        _, rows, done = self.run_table(readme(("BM_A", "seconds", "< 0.15")), benchmarks)
        self.assertEqual(rows[("BM_A", "seconds")], ("0.120", "pass"), done.stdout)

    def test_programs_with_benchmarks_of_one_name_are_kept_apart(self):
        _, rows, done = self.run_table(readme(("BM_R", "t", "<= 3")),
                                       [iteration("BM_R", t=1.0), iteration("BM_R", t=1.0)],
                                       [iteration("BM_R", t=5.0)])
        # One program's median (1) and the other's (5), not the median of all three (1).
        self.assertEqual(rows[("BM_R", "t")], ("5.00", "fail"), done.stdout)

    def test_update_writes_figures_results_and_date_only(self):
        text = readme(("BM_A", "t", "<= 3"), ("BM_B", "t", "<= 3"))
        code, _, _ = self.run_table(text, [iteration("BM_A", t=1.234)], update=True)
        self.assertEqual(code, 1)
        updated = (self.dir / "README.md").read_text(encoding="utf-8")
        expected = text.replace(
            "Measured — by `scripts/bench.sh --update-readme` (not yet run):",
            "Measured 2026-12-20 by `scripts/bench.sh --update-readme` (4 cores of 3000 MHz; "
            "medians of the repetitions):").replace(
            "| `BM_A` | `t` | <= 3 | — | not run | x |", "| `BM_A` | `t` | <= 3 | 1.23 | pass | x |")
        self.assertEqual(updated, expected)

    def test_the_slowed_run_passes_only_when_every_speed_target_fails(self):
        text = README.replace("| Result |", "| Result | Kind |").replace(
            "|---|---|---|---|---|---|", "|---|---|---|---|---|---|---|").format(rows="\n".join([
                "| `BM_A` | `t` | <= 3 | — | not run | speed | x |",
                "| `BM_B` | `t` | <= 3 | — | not run | speed | x |",
                "| `BM_M` | `peak` | <= 3 | — | not run | memory | x |",
            ]))
        cases = [
            # what, figures of BM_A and BM_B (None: not run), exit code, line of the output
            ("every speed target fails", (6.0, 5.0), 0, "2 of 2 speed targets failed, as they"),
            ("one still passes", (6.0, 2.0), 1, "still pass: BM_B t <= 3"),
            ("one did not run", (6.0, None), 1, "still not run: BM_B t <= 3"),
        ]
        for what, (a, b), expected, line in cases:
            with self.subTest(what):
                benchmarks = [iteration("BM_A", t=a), iteration("BM_M", peak=1.0)]
                if b is not None:
                    benchmarks.append(iteration("BM_B", t=b))
                code, _, done = self.run_table(text, benchmarks, slowed=True)
                self.assertEqual(code, expected, done.stdout)
                self.assertIn(line, done.stdout)

    def test_a_table_that_cannot_be_read_is_refused(self):
        cases = [
            ("no markers", "# A project\n\n| Benchmark | Counter |\n"),
            ("a missing column", README.replace("| Figure ", "| Figures ").format(rows="")),
            ("an unreadable target", readme(("BM_A", "t", "about 3"))),
        ]
        for what, text in cases:
            with self.subTest(what):
                code, _, done = self.run_table(text, [iteration("BM_A", t=1.0)])
                self.assertEqual(code, 2)
                self.assertIn("bench-table:", done.stderr)

    def test_the_projects_readme_can_be_read(self):
        done = subprocess.run([sys.executable, str(SCRIPT), "--readme", str(ROOT / "README.md")],
                              capture_output=True, text=True)
        # Nothing ran, so every target fails as not run; none is unreadable.
        self.assertEqual(done.returncode, 1, done.stderr)
        lines = done.stdout.splitlines()[1:-1]
        self.assertGreater(len(lines), 0)
        # The slowed run has speed targets to fail.
        slowed = subprocess.run([sys.executable, str(SCRIPT), "--readme", str(ROOT / "README.md"),
                                 "--slowed"], capture_output=True, text=True)
        self.assertIn("speed targets failed", slowed.stdout)
        self.assertTrue(all(line.endswith("not run") for line in lines), done.stdout)


if __name__ == "__main__":
    unittest.main()
