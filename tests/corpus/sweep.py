#!/usr/bin/env python3
"""Merges every sound deck of the shared corpus with one small deck, in both orders, judges each
output with compare_merge.py and tallies the failures by cause.

    tests/corpus/sweep.py [--merge build/hapchigi-merge] [--small DECK] [--jobs 2] [--only TEXT]

Prints one line per failed merge and a tally; writes the full reports to --log.
Exit status 0 when every merge passed, 1 otherwise, 2 when the corpus is absent.
"""

import argparse
import collections
import concurrent.futures
import csv
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHARED = os.path.join(os.path.dirname(ROOT), "shared")
CORPUS = os.path.join(SHARED, "corpus")
COMPARE = os.path.join(SHARED, "tools", "compare_merge.py")


def sound_decks(only):
    with open(os.path.join(CORPUS, "INVENTORY.tsv"), newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if row["status"] == "ok" and (not only or only in row["path"]):
                yield row


def cause_of(report, inputs):
    """A short label for the first thing that went wrong, stable enough to count."""
    for path in inputs:
        report = report.replace(path + ": ", "")
    for line in report.splitlines():
        if line.startswith("merge:"):
            return "refused: " + line[7:].replace("hapchigi-merge: ", "")[:70]
        m = re.match(r"pkgcheck: ERROR (\S+): (.*)", line)
        if m:
            part = re.sub(r"\d+", "N", m.group(1))
            return "pkgcheck %s: %s" % (part, re.sub(r"\d+", "N", m.group(2))[:60])
        m = re.match(r"MISMATCH .*?: (\w+) differ", line)
        if m:
            return "mismatch " + m.group(1)
        if line.startswith("MISMATCH slide count"):
            return "mismatch slide count"
        if line.startswith("ERROR"):
            return line[:80]
    return "unknown"


def run_pair(merge, inputs, output):
    try:
        made = subprocess.run([merge, "-o", output, *inputs], capture_output=True, text=True,
                              timeout=300)
    except subprocess.TimeoutExpired:
        return False, "merge: timed out"
    except OSError as error:
        return False, "merge: cannot run %s: %s" % (merge, error.strerror)
    if made.returncode != 0:
        return False, "merge: " + (made.stderr.strip() or "status %d" % made.returncode)
    judged = subprocess.run([sys.executable, COMPARE, "-o", output, *inputs],
                            capture_output=True, text=True)
    os.remove(output)
    return judged.returncode == 0, judged.stdout + judged.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--merge", default=os.path.join(ROOT, "build", "hapchigi-merge"))
    parser.add_argument("--small", default=os.path.join(CORPUS, "files/aspose-foss-py/Template.pptx"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only", help="only decks whose path holds this text")
    parser.add_argument("--log", default="sweep.log")
    args = parser.parse_args()
    if not os.path.isdir(CORPUS):
        print("sweep: no corpus at %s" % CORPUS)
        return 2
    pairs = []
    for row in sound_decks(args.only):
        deck = os.path.join(CORPUS, row["path"])
        pairs += [(row["path"], "small-first", [args.small, deck]),
                  (row["path"], "deck-first", [deck, args.small])]
    causes = collections.Counter()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="sweep-") as scratch, open(args.log, "w") as log, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_pair, args.merge, inputs,
                               os.path.join(scratch, "%d.pptx" % number)): (path, order, inputs)
                   for number, (path, order, inputs) in enumerate(pairs)}
        for future in concurrent.futures.as_completed(futures):
            path, order, inputs = futures[future]
            ok, report = future.result()
            if ok:
                continue
            failed += 1
            cause = cause_of(report, inputs)
            causes[cause] += 1
            print("FAIL %s %s: %s" % (path, order, cause), flush=True)
            log.write("=== %s %s\n%s\n" % (path, order, report))
    print("\n%d of %d merges passed" % (len(pairs) - failed, len(pairs)))
    for cause, count in causes.most_common():
        print("%5d  %s" % (count, cause))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
