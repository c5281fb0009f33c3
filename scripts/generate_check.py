#!/usr/bin/env python3
"""Holds generated levels to the content checker: each seed's level is checked by `tare --check`
in a content folder of its own whose play list is the introduction and that level (so it is checked
past the introduction, as the endless list plays it), in canonical form, and with the difficulty it
was asked for within the generator's tolerance.

    scripts/generate_check.py [--tare build/tare] [--content content] [--seeds 1-1000] [--jobs N]
    scripts/generate_check.py --mirrors [...]

Seed s asks for difficulty 4 + (s mod 7) (4.0 to 10.0) and, every fifth seed, no difficulty at all.
With --mirrors, every template is generated from once, mirrored, and held to the checker instead:
a template whose mirrored level fails must be in content/generator.json's "unmirrored" list (the
generator then never mirrors it), and one there whose mirrored level passes is reported too, so
that the list only holds what it must. Prints one line per failing case and a summary; the exit
code is 1 when any fails.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from format_content import canonical  # noqa: E402

INTRODUCTION = ["levels/level00.json", "levels/level01.json", "levels/level02.json"]
TOLERANCE = 1.0  # game/generator/Generator.h: kDifficultyToleranceTenths
SUMMARY = re.compile(r"difficulty (\d+\.\d)")


def asked(seed):
    return None if seed % 5 == 0 else 4 + seed % 7


def play_list(scene, files):
    """The scene with its level list replaced by `files` (the loop starting after the introduction)
    and only the chapters that begin at one of them."""
    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "MapManager":
                c["maps"] = ["@" + f for f in files]
                c["noJoinInCirc"] = len(INTRODUCTION)
            if isinstance(c.get("chapters"), list):
                c["chapters"] = [ch for ch in c["chapters"] if ch.get("from", "")[1:] in files]
        for child in o.get("children", []):
            walk(child)
    for o in scene["objects"]:
        walk(o)
    return scene


def check_seed(args, seed, work, template=None):
    folder = os.path.join(work, f"seed-{seed}-{(template or '').replace('/', '_')}")
    os.makedirs(os.path.join(folder, "levels"))
    for entry in os.listdir(args.content):
        if entry not in ("levels", "scene.json", "design_allow.json"):
            os.symlink(os.path.abspath(os.path.join(args.content, entry)), os.path.join(folder, entry))
    for f in INTRODUCTION:
        shutil.copy(os.path.join(args.content, f), os.path.join(folder, f))
    cmd = [args.tare, "--generate", "--seed", str(seed), "--content", args.content]
    if template:
        cmd += ["--template", template, "--layout", "mirrored"]
    elif asked(seed) is not None:
        cmd += ["--difficulty", f"{asked(seed)}.0"]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode == 2 or not run.stdout:
        return seed, None, f"--generate failed ({run.returncode}): {run.stderr.strip()}"
    text = run.stdout
    found = SUMMARY.search(run.stderr)
    figure = float(found.group(1)) if found else None
    problems = []
    if canonical(text) != text:
        problems.append("not in canonical form")
    if not template and asked(seed) is not None and (figure is None or abs(figure - asked(seed)) > TOLERANCE + 1e-9):
        problems.append(f"difficulty {figure} for {asked(seed)} asked")
    name = "levels/generated.json"
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(args.content, "scene.json"), encoding="utf-8") as f:
        scene = play_list(json.load(f), INTRODUCTION + [name])
    with open(os.path.join(folder, "scene.json"), "w", encoding="utf-8") as f:
        json.dump(scene, f)
    check = subprocess.run([args.tare, "--check", folder], capture_output=True, text=True)
    if check.returncode != 0:
        problems += [line for line in check.stderr.splitlines() if not line.startswith("tare --check:")]
    if problems:
        kept = os.path.join(args.keep, f"generated_{seed}{'_' + os.path.basename(template) if template else ''}")
        os.makedirs(args.keep, exist_ok=True)
        shutil.copy(os.path.join(folder, name), kept)
        problems.append(f"kept in {kept}")
    shutil.rmtree(folder)
    return seed, figure, "; ".join(problems)


def unmirrored(content):
    try:
        with open(os.path.join(content, "generator.json"), encoding="utf-8") as f:
            return {e["level"] for e in json.load(f).get("unmirrored", [])}
    except FileNotFoundError:
        return set()


def check_mirrors(args, work):
    listed = unmirrored(args.content)
    run = subprocess.run([args.tare, "--generate", "--templates", "--content", args.content],
                         capture_output=True, text=True, check=True)
    templates = run.stdout.split()
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for template, (_, _, problem) in zip(templates, pool.map(lambda t: check_seed(args, 1, work, t), templates)):
            if problem and template not in listed:
                failures += 1
                print(f"{template} mirrored: {problem}; list it in {args.content}/generator.json's \"unmirrored\"",
                      file=sys.stderr)
            if not problem and template in listed:
                failures += 1
                print(f"{template} mirrored passes the checker; take it off {args.content}/generator.json's "
                      "\"unmirrored\"", file=sys.stderr)
    for level in sorted(listed - set(templates)):
        failures += 1
        print(f"{args.content}/generator.json: '{level}' is no template; take it off \"unmirrored\"", file=sys.stderr)
    print(f"generate-check --mirrors: {len(templates)} templates, {len(listed)} kept unmirrored, {failures} problems")
    return 1 if failures else 0


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--tare", default="build/tare")
    p.add_argument("--content", default="content")
    p.add_argument("--seeds", default="1-1000")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--keep", default="build/generate-check", help="where failing levels are kept")
    p.add_argument("--mirrors", action="store_true", help="hold every template's mirrored layout to the checker")
    args = p.parse_args(argv)
    if args.mirrors:
        with tempfile.TemporaryDirectory(prefix="tare-generate-") as work:
            return check_mirrors(args, work)
    first, _, last = args.seeds.partition("-")
    seeds = range(int(first), int(last or first) + 1)
    failures, misses = [], []
    with tempfile.TemporaryDirectory(prefix="tare-generate-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for seed, figure, problem in pool.map(lambda s: check_seed(args, s, work), seeds):
                if problem:
                    failures.append(seed)
                    print(f"seed {seed}: {problem}", file=sys.stderr)
                elif asked(seed) is not None:
                    misses.append(abs(figure - asked(seed)))
    mean = sum(misses) / len(misses) if misses else 0.0
    print(f"generate-check: {len(seeds) - len(failures)} of {len(seeds)} generated levels pass `tare --check`; "
          f"asked difficulties met within {TOLERANCE} (mean miss {mean:.2f})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
