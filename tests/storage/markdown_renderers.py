#!/usr/bin/env python3
"""The Markdown export read by renderers of different families.

A diary of hostile pages (script tags, character references, every character that opens
Markdown markup, leading blanks, trailing backslashes, Unicode, many lines) is exported by the
real companion command (wrenfold-tool export --format md) and rendered to HTML by:
  python-markdown   Debian's python3-markdown, with its defaults (Markdown.pl's rules)
  commonmark        pandoc -f commonmark
  markdown_strict   pandoc -f markdown_strict (Markdown.pl's rules)
  markdown_phpextra pandoc -f markdown_phpextra (tables, definition lists, fenced code)
In every renderer's HTML no element comes from page text (only the headings, the memo's
emphasis, paragraphs and line breaks the export writes), and every page's date, memo and text
read back as they were: each line a line, no stray backslash, nothing lost.
Exit code 77 (skipped) when a renderer is not installed; the others are still checked.
"""
import argparse
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

TERMINATOR = "'twas brillig and the slithy toves...all mimsy were..."
NBSP = "\u00a0"

# (date, memo, text) of each page. The text's lines are kept; the export drops the empty lines
# at the start and end of a page and reads several empty lines as one paragraph break.
PAGES = [
    ("Monday, 4 March 2024", 'He said "hello" & \'bye\'', "First line\nSecond line\n\nAfter an empty line"),
    (
        "<script>alert('date')</script>",
        "<b>bold?</b> *not* _em_ \\",
        "\n".join(
            [
                "<script>alert(1)</script> & friends &amp; &#60;b&#62; &copy; AT&T",
                "<img src=x onerror=alert(2)>",
                "<!-- a comment --> <https://example.org> <a href='x'>link</a>",
                "# Not a heading",
                "## Nor this ##",
                "* not a list",
                "- nor this",
                "+ nor this",
                "1. not numbered",
                "2) nor this",
                "1234567890. too long for a CommonMark list, not for Markdown.pl",
                "> not a quote",
                ">> nor this",
                "_under_ __strong__ `code` ``two`` [link](http://x) ![image](x.png) [ref][1]",
                "[1]: http://example.org",
                "*[HTML]: Hyper Text",
                "[^note] and ^[inline]",
                "trailing backslash \\",
                "\\",
                "two backslashes \\\\",
                "back\\slash \\* \\< \\& \\# \\_",
                "pipe | table | row",
                "---|---",
                "~~strike~~ ~sub~ ^sup^",
                "~~~",
                "```",
                "Term",
                ": not a definition",
                "===",
                "---",
                "***",
                "    four spaces, no code",
                "\ttab, no code",
                "  - indented dash",
                "{#id} {.class} <div markdown=\"1\">",
                "$x$ \\(y\\) @cite",
                "Unicode: caf\u00e9 \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \U0001f600 \u05e9\u05dc\u05d5\u05dd",
                "last line",
            ]
        ),
    ),
    ("## 5 March 2024 {#x}", "", "one line only"),
    ("-", "*", "="),
    ("1. 2024", "_", "   \n  \\\n\t|"),
    ("\u0421\u0440\u0435\u0434\u0430, 6 \u043c\u0430\u0440\u0442\u0430", "\u041f\u043e\u0433\u043e\u0434\u0430 \U0001f327", "\u041f\u0440\u0438\u0432\u0435\u0442\n\u041f\u043e\u043a\u0430 \\"),
]

# The elements the export itself writes; anything else in the HTML came from page text.
OWN_ELEMENTS = {"h1", "h2", "p", "em", "br"}


def diary_bytes(pages):
    lines = []
    for date, memo, text in pages:
        lines += [memo, date, *text.split("\n"), TERMINATOR]
    return b"\xef\xbb\xbf" + "".join(line + "\r\n" for line in lines).encode("utf-8")


class Reader(html.parser.HTMLParser):
    """The rendered HTML as a list of blocks (tag, text): only a <br> breaks a line."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks = []
        self.foreign = []
        self.open = None
        self.after_break = False

    def handle_starttag(self, tag, attrs):
        if tag not in OWN_ELEMENTS or attrs:
            self.foreign.append(self.get_starttag_text())
        if tag == "br":
            if self.open is not None:
                self.open[1].append("\n")
                self.after_break = True
                return
        elif tag in ("h1", "h2", "p"):
            self.open = (tag, [])
            self.blocks.append(self.open)
        elif tag == "em" and self.open is not None:
            self.open[1].append("\0em\0")

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag in ("h1", "h2", "p"):
            self.open = None

    def handle_data(self, data):
        # The source's line break after a <br> is not part of the text; any other is a blank.
        if self.after_break and data.startswith("\n"):
            data = data[1:]
        self.after_break = False
        if self.open is not None:
            self.open[1].append(data.replace("\n", " "))
        elif data.strip():
            self.foreign.append("text outside a block: " + repr(data))

    def handle_comment(self, data):
        self.foreign.append("<!--" + data + "-->")


def squeeze(line):
    while "  " in line:
        line = line.replace("  ", " ")
    return line.strip(" \n")


def expected_lines(text):
    """The page's lines as the export shows them: leading blanks as no-break spaces (a tab as
    four), empty lines at the ends dropped and runs of them one."""
    out = []
    for line in text.split("\n"):
        blanks = len(line) - len(line.lstrip(" \t"))
        shown = line[:blanks].replace(" ", NBSP).replace("\t", NBSP * 4) + line[blanks:]
        shown = squeeze(shown.replace("\t", " "))
        if shown or (out and out[-1]):
            out.append(shown)
    while out and not out[-1]:
        out.pop()
    return out


def read_back(blocks):
    """The pages read from the blocks: (date, memo, lines), the title dropped."""
    pages = []
    for tag, parts in blocks:
        text = "".join(parts)
        if tag == "h1":
            continue
        if tag == "h2":
            pages.append([squeeze(text.replace("\n", " ")), "", []])
            continue
        if not pages:
            raise AssertionError("a paragraph before the first page: " + repr(text))
        page = pages[-1]
        if text.startswith("\0em\0") and not page[2] and not page[1]:
            page[1] = squeeze(text[len("\0em\0"):])
            continue
        if page[2]:
            page[2].append("")
        page[2] += [squeeze(line.replace("\t", " ")) for line in text.split("\n")]
    return [tuple(p) for p in pages]


def renderers():
    """Name -> function(markdown text) -> HTML, and the names that are missing."""
    found, missing = {}, []
    try:
        import markdown

        found["python-markdown"] = lambda text: markdown.markdown(text)
    except ImportError:
        missing.append("python-markdown (python3-markdown)")
    pandoc = shutil.which("pandoc")
    for flavour in ("commonmark", "markdown_strict", "markdown_phpextra"):
        if pandoc is None:
            missing.append("pandoc -f " + flavour)
            continue

        def run(text, flavour=flavour):
            return subprocess.run(
                [pandoc, "-f", flavour, "-t", "html", "--wrap=none"],
                input=text, capture_output=True, text=True, check=True, timeout=60,
            ).stdout

        found["pandoc " + flavour] = run
    return found, missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True, help="the wrenfold-tool program")
    args = parser.parse_args()

    found, missing = renderers()
    if not found:
        print("no Markdown renderer is installed (" + ", ".join(missing) + "): skipped")
        return 77

    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "anna.dry"), "wb") as diary:
            diary.write(diary_bytes(PAGES))
        out = os.path.join(folder, "out", "anna.md")
        os.mkdir(os.path.dirname(out))
        run = subprocess.run(
            [args.tool, "export", "--format", "md", "--dir", folder, "anna", out],
            capture_output=True, text=True, timeout=60,
        )
        if run.returncode != 0:
            print("wrenfold-tool export failed:", run.returncode, run.stdout, run.stderr)
            return 1
        with open(out, encoding="utf-8") as f:
            exported = f.read()

    want = [(squeeze(d), squeeze(m), expected_lines(t)) for d, m, t in PAGES]
    failures = 0
    for name, render in found.items():
        reader = Reader()
        reader.feed(render(exported))
        reader.close()
        problems = ["an element from page text: " + f for f in reader.foreign]
        got = read_back(reader.blocks)
        if len(got) != len(want):
            problems.append(f"{len(got)} pages read back, not {len(want)}")
        for number, (g, w) in enumerate(zip(got, want), 1):
            for part, gp, wp in (("date", g[0], w[0]), ("memo", g[1], w[1])):
                if gp != wp:
                    problems.append(f"page {number}'s {part} reads {gp!r}, not {wp!r}")
            for k in range(max(len(g[2]), len(w[2]))):
                gl = g[2][k] if k < len(g[2]) else None
                wl = w[2][k] if k < len(w[2]) else None
                if gl != wl:
                    problems.append(f"page {number}, line {k + 1} reads {gl!r}, not {wl!r}")
        if problems:
            failures += 1
            print(f"FAIL {name}:")
            for p in problems:
                print("   ", p)
        else:
            print(f"ok {name}: no element from the text, every page reads back")
    if failures:
        print("--- the export:\n" + exported)
        return 1
    if missing:
        print("not installed, so not checked: " + ", ".join(missing) + ": skipped")
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
