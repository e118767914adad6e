#!/usr/bin/env python3
"""Prints which folder's sources include which other folder's headers, and fails when the two halves of the
program mix: a Qt header included outside window/ (and tests/window/), a core folder including a window
header, or two folders that include each other.

Usage: include-graph.py [SOURCE_ROOT]   (default: the folder above this script)
"""
import collections
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
WINDOW = "window"
SKIPPED = {".git", ".ci", "build", "build-sanitize", "build-fuzz", "docs", "po", "resources", "bench"}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/[^"]+"', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z0-9]*|Qt[A-Za-z0-9]*/[^>]*)>", re.M)


def sources():
    for path in sorted(root.rglob("*")):
        parts = path.relative_to(root).parts
        if parts[0] in SKIPPED or parts[0].startswith("build") or path.suffix not in {".cpp", ".h", ".c"}:
            continue
        yield path.relative_to(root), path.read_text(encoding="utf-8", errors="replace")


def in_window(relative):
    parts = relative.parts
    return parts[0] == WINDOW or parts[:2] == ("tests", WINDOW)


problems = []
edges = collections.Counter()
for relative, text in sources():
    if QT_INCLUDE.search(text) and not in_window(relative):
        problems.append(f"{relative}: includes Qt outside {WINDOW}/")
    folder = relative.parts[0]
    for target in PROJECT_INCLUDE.findall(text):
        if target == WINDOW and not in_window(relative):
            problems.append(f"{relative}: includes a window header from the core")
        if folder != "tests" and target != folder and target != "tests":
            edges[(folder, target)] += 1

for (source, target), count in sorted(edges.items()):
    print(f"{source} -> {target} ({count})")
for source, target in sorted(edges):
    if source < target and (target, source) in edges:
        problems.append(f"{source} and {target} include each other")

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
