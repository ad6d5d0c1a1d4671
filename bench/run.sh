#!/usr/bin/env bash
# Times hapchigi-merge against plain copies of the same input bytes, in one run.
# Usage: bench/run.sh [path/to/hapchigi-merge] [runs]   (defaults: build/hapchigi-merge, 5)
# Every figure is the median of `runs` runs, taken in turns (cat, cp, cat+sync, merge) so that
# a passing load falls on all alike. The window's start-up is timed last, when the window
# program sits beside the merge program and Xvfb and xdotool are there.
set -euo pipefail
cd "$(dirname "$0")/.."
merge=${1:-build/hapchigi-merge}
runs=${2:-5}
out=bench/out
[[ -x $merge ]] || { echo "bench: build $merge first (./test.sh or cmake --build build)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out"
python3 bench/make_decks.py "$out"

# Appends the wall seconds of one command to the file $1 and its peak resident kilobytes to
# $1.kb; the clock is the shell's, finer than /usr/bin/time's hundredths. Every command starts
# from a quiet disk: without the sync, one that follows a copy pays for that copy's writing.
measure() {
    local into=$1
    shift
    sync
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$out/kb.txt" "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$into"
    cat "$out/kb.txt" >>"$into.kb"
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# run_case NAME OUTPUT new|replace INPUT...
run_case() {
    local name=$1 output=$2 mode=$3
    shift 3
    rm -f "$out"/t.copy* "$out"/t.cp* "$out"/t.synced* "$out"/t.merge*
    for ((i = 0; i < runs; i++)); do
        # the copy reads and writes the same bytes, an input named twice included
        measure "$out/t.copy" sh -c 'cat "$@" >"$0"' "$out/copy.bin" "$@"
        rm -f "$out/copy.bin"
        # cp copies in the kernel, each file to a file of its own
        mkdir "$out/copies"
        measure "$out/t.cp" cp -t "$out/copies" "$@"
        rm -rf "$out/copies"
        # a save that survives a crash pays for reaching the disk; so does this copy
        measure "$out/t.synced" sh -c 'cat "$@" >"$0" && sync "$0"' "$out/copy.bin" "$@"
        rm -f "$out/copy.bin"
        [[ $mode == new ]] && rm -f "$output"
        measure "$out/t.merge" "$merge" -o "$output" "$@"
    done
    last_merge=$(median "$out/t.merge")
    awk -v n="$name" -v c="$(median "$out/t.copy")" -v p="$(median "$out/t.cp")" \
        -v s="$(median "$out/t.synced")" -v m="$last_merge" \
        -v kb="$(sort -g "$out/t.merge.kb" | tail -1)" \
        'function ratio(a, b) { return (b > 0) ? a / b : 0 }
         BEGIN { printf "%-38s cat %6.3f  cp %6.3f  cat+sync %6.3f  merge %6.3f s  ratio %5.2f / %5.2f / %5.2f  peak %5.1f MB\n",
                 n, c, p, s, m, ratio(m, c), ratio(m, p), ratio(m, s), kb / 1024 }'
}

# The same decks under other names, for cases that name an input twice: cp copies each name once.
mkdir -p "$out/again"
for deck in "$out"/text/*.pptx; do ln "$deck" "$out/again/again-$(basename "$deck")"; done
ln "$out/long.pptx" "$out/again/self-long.pptx"
ln "$out/long10k.pptx" "$out/again/self-long10k.pptx"

echo "load: $(uptime | sed 's/.*load average: //')"
echo "inputs: $(du -sh "$out" | cut -f1); medians of $runs runs; ratio: merge to cat / to cp / to cat+sync"
run_case "20 decks x 10 MB pictures" "$out/pictures.pptx" new "$out"/pictures/*.pptx
# onto an output of the same name: a save that replaces a file waits for the disk, a new one not
run_case "20 decks x 10 MB pictures, replacing" "$out/pictures.pptx" replace "$out"/pictures/*.pptx
# The floor under the pictures case: what reading, checking and writing their bytes cost apart,
# each against cp in the same turns (bench/copy_floor.cpp says what each mode does).
floor=$(dirname "$merge")/bench/copy_floor
if [[ -x $floor ]]; then
    for mode in read check write copy kernel; do
        rm -f "$out"/t.cp* "$out"/t.floor*
        for ((i = 0; i < runs; i++)); do
            mkdir "$out/copies"
            measure "$out/t.cp" cp -t "$out/copies" "$out"/pictures/*.pptx
            rm -rf "$out/copies" "$out/floor.bin"
            measure "$out/t.floor" "$floor" "$mode" "$out/floor.bin" "$out"/pictures/*.pptx
        done
        rm -f "$out/floor.bin"
        awk -v m="$mode" -v p="$(median "$out/t.cp")" -v f="$(median "$out/t.floor")" \
            'BEGIN { printf "  pictures, %-6s alone                cp %6.3f s  %-6s %6.3f s  ratio to cp %5.2f\n", m, p, m, f, f / p }'
    done
fi
run_case "200 small text decks" "$out/text.pptx" new "$out"/text/*.pptx
two_hundred=$last_merge
# a merge's time grows with the number of files, not with its square
run_case "the 200 text decks twice over" "$out/text2.pptx" new "$out"/text/*.pptx "$out"/again/again-*.pptx
awk -v a="$two_hundred" -v b="$last_merge" 'BEGIN { printf "%-36s %.2f\n", "  400 files take the time of 200 x", b / a }'
# memory stays flat in the number of inputs: 5,000 small decks (the 200, each under 25 names)
mkdir -p "$out/many"
for ((i = 0; i < 5000; i++)); do
    ln "$out/text/deck$(printf %03d $((i % 200))).pptx" "$out/many/many$(printf %04d "$i").pptx"
done
run_case "5,000 small text decks" "$out/many.pptx" new "$out"/many/*.pptx
# the decks office suites save: each its own master with full text styles, two layouts, a theme
run_case "5,000 one-slide template decks" "$out/template.pptx" new "$out"/template/*.pptx
# the same decks, each on a template of its own: nothing of one deck's template is another's
run_case "5,000 decks, each its own template" "$out/distinct.pptx" new "$out"/distinct/*.pptx
run_case "500 slides merged with itself" "$out/long2.pptx" new "$out/long.pptx" "$out/again/self-long.pptx"
five_hundred=$last_merge
# two decks that share no slide's bytes: merged with itself, a deck's second copy is checked
# by the first's
run_case "two different decks of 500 slides" "$out/long-other2.pptx" new "$out/long.pptx" "$out/long-other.pptx"
# what of that is starting a process: the merge loads its libraries, cp a few
rm -f "$out"/t.cp* "$out"/t.merge*
for ((i = 0; i < runs; i++)); do
    measure "$out/t.cp" cp --version
    measure "$out/t.merge" "$merge" --version
done
awk -v p="$(median "$out/t.cp")" -v m="$(median "$out/t.merge")" \
    'BEGIN { printf "  started alone (--version)            cp %6.3f s  merge %6.3f s\n", p, m }'
# a slide costs the same in a deck twenty times as long
run_case "10,000 slides merged with itself" "$out/long10k2.pptx" new "$out/long10k.pptx" "$out/again/self-long10k.pptx"
awk -v a="$five_hundred" -v b="$last_merge" 'BEGIN { printf "%-38s %.2f\n", "  a slide of 10,000 costs that of 500 x", b / a / 20 }'

bench/window_start.sh "$(dirname "$merge")/hapchigi" "$runs" || true

# The window's path: the merger's automation calls, each waiting while the window paints,
# against the command line's merge of the same files in the same turns.
window=$(dirname "$merge")/bench/window_path
if [[ -x $window ]]; then
    printf '%-38s ' "20 decks x 10 MB pictures, window"
    "$window" "$runs" "$merge" "$out/window.pptx" "$out"/pictures/*.pptx
    printf '%-38s ' "200 small text decks, window"
    "$window" "$runs" "$merge" "$out/window-text.pptx" "$out"/text/*.pptx
    # a .pdf is written by LibreOffice from the finished merge, once
    if command -v soffice >/dev/null; then
        printf '%-38s ' "500 slides twice into a .pdf, window"
        "$window" "$runs" "$merge" "$out/window.pdf" "$out/long.pptx" "$out/again/self-long.pptx"
    fi
fi

# Legacy .ppt inputs: the merge against LibreOffice alone converting the same files, with the
# same kind of throw-away profile, in one start as the merge does.
if command -v soffice >/dev/null; then
    mkdir -p "$out/legacy"
    profile="file://$PWD/$out/profile"
    soffice -env:UserInstallation="$profile" --headless --norestore --convert-to ppt \
        --outdir "$out/legacy" "$out"/text/deck00[0-9].pptx >/dev/null 2>&1
    rm -f "$out"/t.convert* "$out"/t.merge*
    for ((i = 0; i < runs; i++)); do
        rm -rf "$out/converted" "$out/profile"
        measure "$out/t.convert" soffice -env:UserInstallation="$profile" --headless --norestore \
            --convert-to pptx --outdir "$out/converted" "$out"/legacy/*.ppt 2>>"$out/soffice.log"
        rm -f "$out/legacy.pptx"
        measure "$out/t.merge" "$merge" -o "$out/legacy.pptx" "$out"/legacy/*.ppt
    done
    awk -v c="$(median "$out/t.convert")" -v m="$(median "$out/t.merge")" \
        'BEGIN { printf "%-36s LibreOffice alone %6.3f s  merge %6.3f s  ratio %5.2f\n",
                 "10 legacy .ppt decks", c, m, m / c }'
else
    echo "10 legacy .ppt decks: skipped, LibreOffice (soffice) is not installed"
fi
