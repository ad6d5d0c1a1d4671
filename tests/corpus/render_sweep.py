#!/usr/bin/python3
"""Merges a sample of the shared corpus with one small deck, in both orders, and judges how each
output looks with render_compare.py (LibreOffice renders every slide of the inputs and of the
output and compares each with its source).

    tests/corpus/render_sweep.py [--merge build/hapchigi-merge] [--small DECK] [--decks 12]
                                 [--jobs 1] [--only TEXT] [--keep DIR]

The small deck (one slide with a text box that takes its size from the presentation's default
text style) and the sample: sound decks of at most --max-slides slides, taken in turn from each
source of the corpus, --decks of them with the small deck's slide size ("same-size") and --decks
with another ("scaled"), those whose slides change size before those that only move. Prints one line per merge and the share of merges that render the same, for each
kind; --keep DIR keeps render_compare's side-by-side pictures of the slides that differ, one
folder per merge, to look at (scaled slides may differ only by text that wraps at another word).
Exit status 0 when every merge renders the same, 1 otherwise, 2 when the corpus or the tools
are absent. Each merge costs three LibreOffice runs: half a minute or more.
"""

import argparse
import collections
import concurrent.futures
import csv
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")
CORPUS = os.path.join(SHARED, "corpus")
RENDER = os.path.join(SHARED, "tools", "render_compare.py")
SMALL = "files/aspose-java/Shapes.pptx"


def inventory():
    with open(os.path.join(CORPUS, "INVENTORY.tsv"), newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def size_of(row):
    return row["slide_size"].split(" ")[0]


def sample(rows, small, per_kind, max_slides, only):
    """`per_kind` decks of each kind, taken in turn from each source so that no writer dominates."""
    small_size = next(size_of(row) for row in rows if row["path"] == small)
    width, height = (int(n) for n in small_size.split("x"))
    candidates = [row for row in rows
                  if row["status"] == "ok" and row["format"] in ("pptx", "pptm")
                  and row["path"] != small and row["slides"].isdigit()
                  and 1 <= int(row["slides"]) <= max_slides and size_of(row)
                  and (not only or only in row["path"])]
    def scale(row):
        w, h = (int(n) for n in size_of(row).split("x"))
        return min(width / w, height / h)

    def in_turn(rows):
        by_source = collections.defaultdict(list)
        for row in sorted(rows, key=lambda row: row["path"]):
            by_source[row["path"].split("/")[1]].append(row["path"])
        return [path for turn in itertools.zip_longest(*by_source.values()) for path in turn if path]

    same = [row for row in candidates if size_of(row) == small_size]
    other = [row for row in candidates if size_of(row) != small_size]
    # Decks that only move (4:3 into 16:9 keeps the height) come after those that also scale.
    resized = [row for row in other if abs(scale(row) - 1) > 0.01]
    moved = [row for row in other if abs(scale(row) - 1) <= 0.01]
    return {"same-size": in_turn(same)[:per_kind],
            "scaled": (in_turn(resized) + in_turn(moved))[:per_kind]}


def judge(merge, inputs, output, keep):
    """(verdict, detail): verdict is "same", "differs" or "error"."""
    try:
        made = subprocess.run([merge, "-o", output, *inputs], capture_output=True, text=True,
                              timeout=300)
    except (subprocess.TimeoutExpired, OSError) as error:
        return "error", "merge: %s" % error
    if made.returncode != 0:
        return "error", "merge: " + made.stderr.strip()
    command = [RENDER, "-o", output, *inputs] + (["--keep", keep] if keep else [])
    judged = subprocess.run(command, capture_output=True, text=True)
    os.remove(output)
    last = (judged.stdout.strip().splitlines() or ["render: ERROR no answer"])[-1]
    verdict = {0: "same", 1: "differs"}.get(judged.returncode, "error")
    return verdict, last.replace("render: ", "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--merge", default=os.path.join(ROOT, "build", "hapchigi-merge"))
    parser.add_argument("--small", default=SMALL, help="corpus path of the small deck")
    parser.add_argument("--decks", type=int, default=12, help="decks of each kind")
    parser.add_argument("--max-slides", type=int, default=12)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--only", help="only decks whose path holds this text")
    parser.add_argument("--keep", help="folder for the pictures of slides that differ")
    args = parser.parse_args()
    if not os.path.isdir(CORPUS):
        print("render sweep: no corpus at %s" % CORPUS)
        return 2
    if not shutil.which("soffice") or not shutil.which("pdftoppm"):
        print("render sweep: needs soffice (libreoffice-impress) and pdftoppm (poppler-utils)")
        return 2
    small = os.path.join(CORPUS, args.small)
    chosen = sample(inventory(), args.small, args.decks, args.max_slides, args.only)
    merges = []
    for kind, paths in chosen.items():
        for path in paths:
            deck = os.path.join(CORPUS, path)
            merges += [(kind, path, "small-first", [small, deck]),
                       (kind, path, "deck-first", [deck, small])]
    tally = {kind: collections.Counter() for kind in chosen}
    with tempfile.TemporaryDirectory(prefix="render-sweep-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {}
        for number, (kind, path, order, inputs) in enumerate(merges):
            keep = None
            if args.keep:
                keep = os.path.join(args.keep, "%s-%s" % (re.sub(r"\W+", "_", path), order))
            output = os.path.join(scratch, "%d.pptx" % number)
            futures[pool.submit(judge, args.merge, inputs, output, keep)] = (kind, path, order)
        for future in concurrent.futures.as_completed(futures):
            kind, path, order = futures[future]
            verdict, detail = future.result()
            tally[kind][verdict] += 1
            print("%-7s %-9s %s %s: %s" % (verdict.upper(), kind, path, order, detail), flush=True)
    print()
    for kind, counts in tally.items():
        total = sum(counts.values())
        share = 100.0 * counts["same"] / total if total else 0.0
        print("%-9s %3d of %3d merges render the same (%.0f %%); %d differ, %d errors"
              % (kind, counts["same"], total, share, counts["differs"], counts["error"]))
    everything_same = all(counts["same"] == sum(counts.values()) for counts in tally.values())
    return 0 if everything_same else 1


if __name__ == "__main__":
    sys.exit(main())
