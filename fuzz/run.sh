#!/usr/bin/env bash
# Builds the package fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz and
# runs it for the given number of seconds (default 60). New inputs that widen coverage go to
# build-fuzz/fuzz/corpus; inputs that crash go to build-fuzz/fuzz/findings.
# Usage: fuzz/run.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHAPCHIGI_FUZZ=ON -DHAPCHIGI_BUILD_GUI=OFF -DHAPCHIGI_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target package_fuzzer
out=build-fuzz/fuzz
mkdir -p "$out/corpus" "$out/findings"
"$out/package_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -max_len=65536 \
    -dict=fuzz/package.dict -artifact_prefix="$out/findings/" -print_final_stats=1 "$@" \
    "$out/corpus" "$out/seeds"
