#!/usr/bin/env python3
"""Writes content JSON in its one canonical form, so a level or a prefab reads on one screen.

    scripts/format_content.py [--check] [PATH ...]     (default: content)

The form: two-space indents; a value whose one-line form fits in the line (110 columns) and
nests at most three levels deep ([1, 2, 3], [[0, 0, 0], [1, 1, 1]], {"Text": {"text": "32G"}})
is written on one line; anything larger is opened, one entry per line. Keys keep their
authored order; a number is written in its shortest form at ten significant digits (so the
noise of float arithmetic, 0.28500000000000003, reads 0.285). With --check nothing is
written: the files that are not in canonical form are listed and the exit code is 1.
"""
import json
import os
import sys

WIDTH = 110
INDENT = "  "


def depth(value):
    """Nesting depth: 0 for a scalar, 1 for a flat array or object, and so on."""
    if isinstance(value, list):
        return 1 + max((depth(v) for v in value), default=0)
    if isinstance(value, dict):
        return 1 + max((depth(v) for v in value.values()), default=0)
    return 0


def number(value):
    if isinstance(value, float):
        return repr(float(f"{value:.10g}"))
    return json.dumps(value)


def inline(value):
    if isinstance(value, list):
        return "[" + ", ".join(inline(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(json.dumps(k) + ": " + inline(v) for k, v in value.items()) + "}"
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return number(value)
    return json.dumps(value, ensure_ascii=False)


def render(value, level, used):
    """The text of value at indent level `level`, `used` columns already taken on its line."""
    if not isinstance(value, (list, dict)) or not value:
        return inline(value)
    one_line = inline(value)
    # The trailing comma that may follow is counted, so a fitting line never reaches past WIDTH.
    if depth(value) <= 3 and used + len(one_line) + 1 <= WIDTH:
        return one_line
    pad = INDENT * (level + 1)
    if isinstance(value, list):
        items = [pad + render(v, level + 1, len(pad)) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + INDENT * level + "]"
    items = []
    for k, v in value.items():
        head = pad + json.dumps(k, ensure_ascii=False) + ": "
        items.append(head + render(v, level + 1, len(head)))
    return "{\n" + ",\n".join(items) + "\n" + INDENT * level + "}"


def canonical(text):
    return render(json.loads(text), 0, 0) + "\n"


def json_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, dirs, files in os.walk(path):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".json"):
                    yield os.path.join(root, name)


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"] or ["content"]
    unformatted, broken = [], []
    for path in json_files(paths):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            wanted = canonical(text)
        except ValueError as e:
            broken.append(f"{path}: not valid JSON ({e}); fix it by hand first")
            continue
        if wanted == text:
            continue
        unformatted.append(path)
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(wanted)
    for line in broken:
        print(line, file=sys.stderr)
    if check and unformatted:
        for path in unformatted:
            print(f"{path}: not in canonical form; run `make format`", file=sys.stderr)
        return 1
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
