#!/usr/bin/env bash
# Times hapchigi-merge against a plain copy of the same input bytes, in one run.
# Usage: bench/run.sh [path/to/hapchigi-merge]    (default: build/hapchigi-merge)
set -euo pipefail
cd "$(dirname "$0")/.."
merge=${1:-build/hapchigi-merge}
out=bench/out
[[ -x $merge ]] || { echo "bench: build $merge first (./test.sh or cmake --build build)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out"
python3 bench/make_decks.py "$out"

# seconds and peak resident kilobytes of one command
measure() {
    /usr/bin/time -f '%e %M' -o "$out/time.txt" "$@" >/dev/null
    cat "$out/time.txt"
}

run_case() {
    local name=$1 output=$2
    shift 2
    sync  # start every case from a quiet disk
    # the copy reads and writes the same bytes, an input named twice included
    read -r copy_s copy_kb < <(measure sh -c 'cat "$@" >"$0"' "$out/copy.bin" "$@")
    rm -f "$out/copy.bin"
    # a save that survives a crash pays for reaching the disk; so does this copy
    read -r synced_s synced_kb < <(measure sh -c 'cat "$@" >"$0" && sync "$0"' "$out/copy.bin" "$@")
    rm -f "$out/copy.bin"
    read -r merge_s merge_kb < <(measure "$merge" -o "$output" "$@")
    awk -v n="$name" -v c="$copy_s" -v s="$synced_s" -v m="$merge_s" -v kb="$merge_kb" \
        'function ratio(a, b) { return (b > 0) ? a / b : 0 }
         BEGIN { printf "%-36s copy %5.2f s  copy+fsync %5.2f s  merge %5.2f s  ratio %5.2f / %5.2f  peak %5.1f MB\n",
                 n, c, s, m, ratio(m, c), ratio(m, s), kb / 1024 }'
}

echo "inputs: $(du -sh "$out" | cut -f1)"
run_case "20 decks x 10 MB pictures" "$out/pictures.pptx" "$out"/pictures/*.pptx
# onto the output just written: a save that replaces a file waits for the disk, a new one not
run_case "20 decks x 10 MB pictures, replacing" "$out/pictures.pptx" "$out"/pictures/*.pptx
run_case "200 small text decks" "$out/text.pptx" "$out"/text/*.pptx
run_case "500 slides merged with itself" "$out/long2.pptx" "$out/long.pptx" "$out/long.pptx"
