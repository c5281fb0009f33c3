#!/usr/bin/env python3
"""Writes the page (index.html) with its own texts in every shipped language.

  page_texts.py IN_HTML STRINGS_DIR OUT_HTML

The page shows a few texts before the game runs (loading, starting, a failed
load) and one beside it (stored data not kept). They are the string tables'
page_* keys, put into the page where it says /*@PAGE_TEXTS@*/ as one JSON
object by language code, English first.
"""
import glob
import json
import os
import sys


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    html_in, strings, html_out = argv[1:]
    texts = {}
    for path in sorted(glob.glob(os.path.join(strings, "*.json")), key=lambda p: (not p.endswith("/en.json"), p)):
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        code = os.path.basename(path)[: -len(".json")]
        texts[code] = {k: v for k, v in table["strings"].items() if k.startswith("page_")}
    with open(html_in, encoding="utf-8") as f:
        page = f.read()
    marker = "/*@PAGE_TEXTS@*/{}"
    if marker not in page:
        sys.stderr.write(f"page_texts.py: {html_in} has no {marker}\n")
        return 1
    page = page.replace(marker, json.dumps(texts, ensure_ascii=False, separators=(",", ":")))
    with open(html_out, "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
