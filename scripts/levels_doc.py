#!/usr/bin/env python3
"""Writes docs/levels.md and docs/levels.svg from what the solver proves about the play list.

    scripts/levels_doc.py [--tare build/tare] [--content content] [--out docs] [--json FILE]

Runs `TARE --solve CONTENT --json` (or reads its output from FILE) and writes a table of every
level in play order (number, file, the designer's idea from the level's Map, its mechanics with
where each is introduced, shortest length, states, dead ends, difficulty), and a plot of the
difficulty along the level order that marks introductions, peaks and breathers. `make levels-doc`
runs it; what it writes is not edited by hand (a level's idea is edited in its file).
"""
import argparse
import json
import os
import subprocess
import sys
from xml.sax.saxutils import escape

# The families a player meets, by interaction kind. Melting and drying are heat or liquid
# work depending on the tool: with a flamethrower on the table they count as fire.
FAMILY_OF_KIND = {
    "pour": "liquids", "soak": "liquids", "squeeze": "liquids", "boil": "liquids", "salt": "liquids",
    "dissolve": "liquids", "dry": "liquids", "melt": "liquids",
    "drill": "fire", "char": "fire",
    "chop": "tools", "grind": "tools", "file": "tools", "fit": "tools",
    "cut": "fruit",
}
HEAT_KINDS = ("melt", "dry")
FAMILIES = ["plain", "liquids", "fire", "tools", "fruit"]
COLOURS = {"plain": "#8a8f98", "liquids": "#3b82c4", "fire": "#d9582b", "tools": "#7a5a3a", "fruit": "#4e9a3a"}


def solve(tare, content):
    run = subprocess.run([tare, "--solve", content, "--json"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"levels_doc: '{tare} --solve {content} --json' failed ({run.returncode}):\n{run.stderr}")
    try:
        return json.loads(run.stdout)
    except json.JSONDecodeError as e:
        sys.exit(f"levels_doc: the solver's answer is not JSON ({e}); expected the list that --json prints")


def prop_classes(content, level_file):
    """The prop classes that a level file places, from its overrides (the class is the key)."""
    try:
        doc = json.load(open(os.path.join(content, level_file)))
    except (OSError, json.JSONDecodeError):
        return set()
    found = set()

    def walk(children):
        for child in children:
            found.update(child.get("override", {}).get("", {}).keys())
            walk(child.get("children", []))

    for root in doc.get("objects", []):
        walk(root.get("children", []))
    return found


def level_map(content, level_file):
    """The level's Map component as written in its file (empty when unreadable)."""
    try:
        doc = json.load(open(os.path.join(content, level_file)))
        for c in doc["objects"][0].get("components", []):
            if c.get("type") == "Map":
                return c
    except (OSError, json.JSONDecodeError, KeyError, IndexError):
        pass
    return {}


def peaks(levels, reach=3):
    """Levels harder than every other within `reach` places either side, outside breathers."""
    out = set()
    for i, lv in enumerate(levels):
        d = lv.get("difficulty", 0)
        near = levels[max(0, i - reach):i] + levels[i + 1:i + 1 + reach]
        if not lv["breather"] and near and all(d > o.get("difficulty", 0) for o in near):
            out.add(lv["number"])
    return out


def families(level, classes):
    kinds = level.get("interactions", [])
    out = []
    for k in kinds:
        f = FAMILY_OF_KIND.get(k, "liquids")
        if k in HEAT_KINDS and "Flamethrower" in classes:
            f = "fire"
        if f not in out:
            out.append(f)
    return out or ["plain"]


def plot(levels, path):
    """An SVG of the difficulty of each level in play order, bars coloured by family: a star over
    a level that introduces a mechanic, a triangle over a peak, a breather's bar pale and dashed."""
    n = len(levels)
    peak_set = peaks(levels)
    top = max([lv.get("difficulty", 0) for lv in levels] + [1.0])
    ymax = float(int(top) + 1)
    left, right, up, down = 46, 14, 34, 44
    bar = 14
    width = left + right + n * bar
    height = 300
    plot_h = height - up - down

    def y(v):
        return up + plot_h * (1 - v / ymax)

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="11">',
             f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
             f'<text x="{left}" y="18" font-size="13" fill="#222">Difficulty along the play order</text>']
    for t in range(0, int(ymax) + 1, 2):
        parts.append(f'<line x1="{left}" x2="{width - right}" y1="{y(t):.1f}" y2="{y(t):.1f}" stroke="#e4e4e4"/>')
        parts.append(f'<text x="{left - 6}" y="{y(t) + 4:.1f}" text-anchor="end" fill="#555">{t}</text>')
    line = []
    for i, lv in enumerate(levels):
        d = lv.get("difficulty", 0)
        x = left + i * bar
        fam = lv["families"][0]
        shade = ' fill-opacity="0.45" stroke="#555" stroke-dasharray="2,2"' if lv["breather"] else ""
        parts.append(f'<rect x="{x + 1}" y="{y(d):.1f}" width="{bar - 2}" height="{y(0) - y(d):.1f}" '
                     f'fill="{COLOURS[fam]}"{shade}><title>{lv["number"]} {escape(lv["name"])}: {d}'
                     f'{" (breather)" if lv["breather"] else ""}</title></rect>')
        if lv["number"] in peak_set:
            parts.append(f'<text x="{x + bar / 2:.1f}" y="{y(d) - (14 if lv["introduces"] else 4):.1f}" '
                         f'text-anchor="middle" fill="#b00" font-size="10">&#9650;</text>')
        line.append(f"{x + bar / 2:.1f},{y(d):.1f}")
        if lv["number"] % 5 == 0 or lv["number"] == 1:
            parts.append(f'<text x="{x + bar / 2:.1f}" y="{y(0) + 14:.1f}" text-anchor="middle" fill="#555">'
                         f'{lv["number"]}</text>')
        if lv["introduces"]:
            parts.append(f'<text x="{x + bar / 2:.1f}" y="{y(d) - 4:.1f}" text-anchor="middle" fill="#222" '
                         f'font-size="9">&#9733;</text>')
    parts.append(f'<polyline points="{" ".join(line)}" fill="none" stroke="#222" stroke-width="1" opacity="0.5"/>')
    lx = left
    for fam in FAMILIES:
        parts.append(f'<rect x="{lx}" y="{height - 16}" width="10" height="10" fill="{COLOURS[fam]}"/>')
        parts.append(f'<text x="{lx + 14}" y="{height - 7}" fill="#333">{fam}</text>')
        lx += 74
    parts.append(f'<text x="{lx}" y="{height - 7}" fill="#333">&#9733; introduces a mechanic   '
                 f'&#9650; a peak   dashed: a breather</text>')
    parts.append("</svg>")
    with open(path, "w") as fh:
        fh.write("\n".join(parts) + "\n")


def markdown(levels, mechanics, svg_name):
    peak_set = peaks(levels)
    out = ["# Levels",
           "",
           "Generated by `make levels-doc` (scripts/levels_doc.py over `build/tare --solve content --json`);",
           "do not edit by hand: a level's idea is the `idea` of its Map, written by its designer, and every",
           "figure is the solver's: the length of a shortest solution in moves, the number of distinct",
           "shortest solutions, the reachable states and the dead ends among them (states from which no win",
           "is reachable), the overloads that tempt on the way, and its difficulty figure ([solver.md](solver.md)",
           "defines them). Mechanics are those of [mechanics.md](mechanics.md).",
           "",
           f"![Difficulty along the play order]({svg_name})",
           "",
           "The list rises in a saw-tooth: a few levels that build on one another, a peak (▲), then a",
           "breather (*b*: a plain sum with a twist, or a level won by leaving an interaction alone). Each",
           "mechanic is introduced (★) by a level whose every win needs it, before any level mixes it with",
           "another new one, and the ghost hand and a caption teach it there; later levels chain it with the",
           "others. The first three templates are the introduction and are played once; the list loops",
           "from the fourth.",
           "",
           "| # | File | Idea | Mechanics | Moves | Shortest ways | States | Dead ends | Tempting overloads | Difficulty |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    for lv in levels:
        used = []
        for m in lv.get("mechanics", []):
            if m == "scale":
                continue
            used.append(f"**{m}** ★" if m in lv["introduces"] else m)
        if not lv.get("solvable", False):
            moves = "unsolved"
        else:
            moves = str(lv.get("shortestLength", len(lv.get("shortest", []))))
        mark = " *b*" if lv["breather"] else (" ▲" if lv["number"] in peak_set else "")
        idea = lv["idea"].replace("|", "\\|") or "—"
        out.append(f"| {lv['number']}{mark} | {lv['name']} | {idea} | {', '.join(used) or '—'} | "
                   f"{moves} | {lv.get('shortestCount', 0)} | {lv.get('states', 0)} | {lv.get('deadEnds', 0)} | "
                   f"{len(lv.get('temptingOverloads', []))} | {lv.get('difficulty', 0)} |")
    out += ["",
            "## Mechanics",
            "",
            "| Mechanic | Introduced at | Levels that use it | Count |",
            "|---|---|---|---|"]
    for m in sorted(mechanics, key=lambda m: mechanics[m][0]):
        uses = mechanics[m]
        out.append(f"| {m} | {uses[0]} | {', '.join(str(u) for u in uses)} | {len(uses)} |")
    total = len(levels)
    breathers = sum(1 for lv in levels if lv["breather"])
    longest = max((lv.get("shortestLength", 0) for lv in levels), default=0)
    missing = [lv["name"] for lv in levels if not lv["idea"]]
    out += ["",
            f"{total} levels, {breathers} of them breathers, {len(peak_set)} peaks; {len(mechanics)} mechanics "
            f"introduced; the longest shortest solution takes {longest} moves.",
            ""]
    if missing:
        out += [f"Levels without an idea yet: {', '.join(missing)}.", ""]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tare", default="build/tare")
    ap.add_argument("--content", default="content")
    ap.add_argument("--out", default="docs")
    ap.add_argument("--json", help="read the solver's --json output from this file instead of running it")
    args = ap.parse_args()
    if args.json:
        with open(args.json) as fh:
            results = json.load(fh)
    else:
        results = solve(args.tare, args.content)
    levels = sorted((r for r in results if r.get("number", 0) > 0), key=lambda r: r["number"])
    if not levels:
        sys.exit("levels_doc: the solver reported no level of the play list; expected one entry per level")
    mechanics = {}
    for lv in levels:
        lv["name"] = os.path.splitext(os.path.basename(lv.get("file", "?")))[0]
        lv["families"] = families(lv, prop_classes(args.content, lv.get("file", "")))
        m = level_map(args.content, lv.get("file", ""))
        lv["idea"] = m.get("idea", "")
        lv["breather"] = bool(m.get("breather", False))
        used = [k for k in lv.get("mechanics", []) if k != "scale"]
        lv["introduces"] = [k for k in used if k not in mechanics]
        for k in used:
            mechanics.setdefault(k, []).append(lv["number"])
    os.makedirs(args.out, exist_ok=True)
    plot(levels, os.path.join(args.out, "levels.svg"))
    with open(os.path.join(args.out, "levels.md"), "w") as fh:
        fh.write(markdown(levels, mechanics, "levels.svg"))
    print(f"levels_doc: {len(levels)} levels written to {args.out}/levels.md and {args.out}/levels.svg")


if __name__ == "__main__":
    main()
