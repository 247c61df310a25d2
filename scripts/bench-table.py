#!/usr/bin/env python3
"""Compares a benchmark run with the targets of the README's performance table.

Reads the Google Benchmark JSON files of one run (--benchmark_out, format json) and the table
between the markers <!-- performance-table begin --> and <!-- performance-table end --> of the
README, and prints one table: each target, the figure of the run, and pass or fail. Exits with 1
when any target fails or its benchmark did not run, with 2 when the table cannot be read.

The README's table has (at least) the columns Benchmark, Counter, Target, Figure and Result, in
any order:
  Benchmark  a benchmark's name and arguments, as `BM_Load/pages:10001/mixed:0` (or the bare
             value of an argument that has no name, `BM_SaveEventGap/10000`): the runs of
             that benchmark whose name has every one of those parts (further parts of the name,
             such as other arguments or manual_time, do not matter). When several runs match,
             the figure is the worst of them.
  Counter    a user counter of the benchmark; `seconds` or `ms`, when the benchmark has no such
             counter, is its real time.
  Target     "<= 3", "< 0.15", ">= 500", "> 1"; empty or "-" for a figure shown without a bound.
  Figure, Result  what the last run gave; --update-readme writes them, and the line that starts
             with "Measured" inside the markers.
  Kind       (optional) "speed" for a target that a slower program must fail: a time, or a
             time over a reference that shares no code with the program.
Each run's figure is the median of its repetitions.

--slowed judges a run of the slowed build (WRENFOLD_BENCH_SLOWDOWN) instead: it exits with 0
only when every speed target ran and failed, and names each one that did not.
"""

import argparse
import datetime
import json
import math
import re
import statistics
import sys
from pathlib import Path

BEGIN = "<!-- performance-table begin -->"
END = "<!-- performance-table end -->"
COLUMNS = ("benchmark", "counter", "target", "figure", "result")
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
BOUND = re.compile(r"^(<=|>=|<|>)\s*([0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)$")
NO_BOUND = ("", "-", "—")


class TableError(Exception):
    pass


def cells(line):
    """The cells of one Markdown table row."""
    line = line.strip()
    if not line.startswith("|"):
        return None
    return [cell.strip() for cell in line.strip("|").split("|")]


def unquote(cell):
    return cell.strip().strip("`").strip()


def table_span(lines):
    """The indices of the begin and end markers."""
    try:
        begin = next(i for i, line in enumerate(lines) if line.strip() == BEGIN)
        end = next(i for i, line in enumerate(lines) if i > begin and line.strip() == END)
    except StopIteration:
        raise TableError(f"the README has no table between {BEGIN} and {END}") from None
    return begin, end


def read_targets(lines):
    """(header index map, [(line index, row dict)]) of the table."""
    begin, end = table_span(lines)
    header = None
    rows = []
    for index in range(begin + 1, end):
        row = cells(lines[index])
        if row is None:
            continue
        if header is None:
            names = [cell.lower() for cell in row]
            missing = [name for name in COLUMNS if name not in names]
            if missing:
                raise TableError("the performance table has no column " + ", ".join(missing))
            header = {name: names.index(name) for name in COLUMNS + ("kind",) if name in names}
            continue
        if all(set(cell) <= set("-: ") for cell in row):
            continue  # the line under the header
        if len(row) <= max(header.values()):
            raise TableError(f"line {index + 1}: the row has too few cells")
        target = {name: row[header[name]] for name in COLUMNS}
        target["kind"] = row[header["kind"]].strip().lower() if "kind" in header else ""
        target["benchmark"] = unquote(target["benchmark"])
        target["counter"] = unquote(target["counter"])
        bound = target["target"].replace("&lt;", "<").replace("&gt;", ">").strip()
        if bound in NO_BOUND:
            target["bound"] = None
        else:
            match = BOUND.match(bound)
            if match is None:
                raise TableError(f"line {index + 1}: cannot read the target {bound!r}")
            target["bound"] = (match.group(1), float(match.group(2)))
        rows.append((index, target))
    if header is None:
        raise TableError("the performance table has no header row")
    return header, rows


def load_runs(paths):
    """Every benchmark entry of the files, the earliest context of the runs."""
    runs = []
    contexts = []
    for program, path in enumerate(paths):
        try:
            text = Path(path).read_text(encoding="utf-8")
            if not text.strip():
                continue  # a program whose benchmarks were all filtered out writes nothing
            data = json.loads(text)
        except (OSError, ValueError) as error:
            print(f"bench-table: {path}: {error}", file=sys.stderr)
            continue
        context = data.get("context", {})
        if context.get("date"):
            contexts.append(context)
        # Two programs may have benchmarks of one name: each run is told apart by its file.
        runs.extend((program, entry) for entry in data.get("benchmarks", []))
    return runs, min(contexts, key=lambda c: c["date"]) if contexts else {}


def matches(pattern, name):
    want = pattern.split("/")
    have = name.split("/")
    return have[0] == want[0] and all(part in have[1:] for part in want[1:])


def value_of(entry, counter):
    if counter in entry and isinstance(entry[counter], (int, float)):
        return float(entry[counter])
    if counter in ("seconds", "ms") and "real_time" in entry:
        seconds = float(entry["real_time"]) * TIME_UNITS.get(entry.get("time_unit", "ns"), 1e-9)
        return seconds if counter == "seconds" else seconds * 1000
    return None


def figure_of(runs, pattern, counter, bound):
    """The figure for one target, or (None, why) when it did not run."""
    instances = {}
    errors = []
    for program, entry in runs:
        name = entry.get("run_name") or entry.get("name", "")
        if not matches(pattern, name):
            continue
        if entry.get("error_occurred"):
            errors.append(entry.get("error_message", "error"))
            continue
        instance = instances.setdefault((program, name), {"median": None, "values": []})
        value = value_of(entry, counter)
        if value is None:
            continue
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                instance["median"] = value
        else:
            instance["values"].append(value)
    figures = []
    for instance in instances.values():
        if instance["median"] is not None:
            figures.append(instance["median"])
        elif instance["values"]:
            figures.append(statistics.median(instance["values"]))
    if not figures:
        if errors:
            return None, "error: " + errors[0]
        if instances:
            return None, f"no counter {counter}"
        return None, "not run"
    if bound is not None and bound[0] in (">", ">="):
        return min(figures), None
    return max(figures), None


def judge(value, bound):
    if bound is None:
        return "shown"
    op, limit = bound
    held = {
        "<=": value <= limit,
        "<": value < limit,
        ">=": value >= limit,
        ">": value > limit,
    }[op]
    return "pass" if held else "fail"


def format_figure(value):
    if value is None:
        return "—"
    if value == 0 or not math.isfinite(value):
        return str(value)
    digits = max(0, 2 - int(math.floor(math.log10(abs(value)))))
    return f"{value:.{digits}f}"


def evaluate(rows, runs):
    results = []
    for index, target in rows:
        value, why = figure_of(runs, target["benchmark"], target["counter"], target["bound"])
        result = why if value is None else judge(value, target["bound"])
        results.append((index, target, value, result))
    return results


def failed(result):
    return result not in ("pass", "shown")


def print_table(results, out):
    header = ("Benchmark", "Counter", "Target", "Figure", "Result")
    lines = [
        (t["benchmark"], t["counter"], t["target"] or "-", format_figure(v), r)
        for _, t, v, r in results
    ]
    widths = [max(len(row[i]) for row in [header] + lines) for i in range(len(header))]
    for row in [header] + lines:
        out.write("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip() + "\n")
    failures = sum(1 for *_, r in results if failed(r))
    out.write(f"{len(results)} targets, {failures} failed\n")


def measured_line(context):
    date = context.get("date")
    day = date[:10] if date else datetime.date.today().isoformat()
    machine = ""
    if context.get("num_cpus") and context.get("mhz_per_cpu"):
        machine = f"{context['num_cpus']} cores of {context['mhz_per_cpu']} MHz; "
    return f"Measured {day} by `scripts/bench.sh --update-readme` ({machine}medians of the repetitions):"


def update_readme(lines, header, results, context):
    for index, _, value, result in results:
        row = cells(lines[index])
        row[header["figure"]] = format_figure(value)
        row[header["result"]] = result
        lines[index] = "| " + " | ".join(row) + " |"
    begin, end = table_span(lines)
    for index in range(begin + 1, end):
        if lines[index].startswith("Measured"):
            lines[index] = measured_line(context)
            break
    else:
        lines.insert(begin + 1, measured_line(context))
    return lines


def judge_slowed(results, out):
    """0 when every speed target ran and failed, else 1."""
    speed = [(t, r) for _, t, _, r in results if t["kind"] == "speed"]
    if not speed:
        out.write("no target of the kind speed: the slowed run shows nothing\n")
        return 1
    held = [(t, r) for t, r in speed if r != "fail"]
    for target, result in held:
        out.write(f"still {result}: {target['benchmark']} {target['counter']} "
                  f"{target['target']}\n")
    out.write(f"slowed build: {len(speed) - len(held)} of {len(speed)} speed targets failed"
              f"{', as they must' if not held else ''}\n")
    return 1 if held else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="*", help="JSON files of one benchmark run")
    parser.add_argument("--readme", default=str(Path(__file__).resolve().parents[1] / "README.md"))
    parser.add_argument("--update-readme", action="store_true",
                        help="write the run's figures, results and date into the README's table")
    parser.add_argument("--slowed", action="store_true",
                        help="pass only when every speed target fails (the slowed build's run)")
    args = parser.parse_args(argv)

    readme = Path(args.readme)
    try:
        text = readme.read_text(encoding="utf-8")
        lines = text.split("\n")
        header, rows = read_targets(lines)
    except (OSError, TableError) as error:
        print(f"bench-table: {readme}: {error}", file=sys.stderr)
        return 2

    runs, context = load_runs(args.results)
    results = evaluate(rows, runs)
    print_table(results, sys.stdout)
    if args.slowed:
        return judge_slowed(results, sys.stdout)
    if args.update_readme:
        updated = update_readme(lines, header, results, context)
        readme.write_text("\n".join(updated), encoding="utf-8")
    return 1 if any(failed(r) for *_, r in results) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
