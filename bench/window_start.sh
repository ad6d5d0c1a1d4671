#!/usr/bin/env bash
# Times the window program from its start to its window being mapped, under Xvfb.
# Usage: bench/window_start.sh [path/to/hapchigi] [runs]   (defaults: build/hapchigi, 5)
# The first start is not counted: it fills the file cache and the font cache.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build/hapchigi}
runs=${2:-5}
[[ -x $app ]] || { echo "window start: no $app; build the hapchigi target" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "window start: needs $tool (xvfb, xdotool)" >&2; exit 1; }
done
home=$(mktemp -d)
# -noreset: an X server resets when its last client leaves, and a window started while it
# does cannot connect; here that happens whenever one run's window is closed before the next.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null)
read -r display <&3
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY=:$display HOME=$home QT_QPA_PLATFORM=xcb

times=()
for ((i = 0; i <= runs; i++)); do
    start=$EPOCHREALTIME
    "$app" >/dev/null 2>&1 &
    pid=$!
    # polled rather than xdotool's --sync, which looks only every half second
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "window start: $app quit before showing its window" >&2; exit 1; }
    done
    end=$EPOCHREALTIME
    kill "$pid" && wait "$pid" 2>/dev/null || true
    ((i > 0)) && times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
done
printf '%s\n' "${times[@]}" | sort -g |
    awk -v n="$runs" '{ v[NR] = $1 } END { printf "%-38s %.3f s (median of %d; fastest %.3f s)\n", "window start to mapped", v[int((NR + 1) / 2)], n, v[1] }'
