#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" | tee ctest.log
cd ..

# The layers below the window again, under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAPCHIGI_SANITIZE=ON -DHAPCHIGI_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" | tee build-asan/ctest.log

# A short fuzz run over package input; a crash fails the run and leaves its input in build-fuzz/fuzz/findings.
fuzz/run.sh 60

# Both test runs together, in one line: reaching here means none failed.
logs=(build/ctest.log build-asan/ctest.log)
total=$(($(sed -n 's/.*tests failed out of \([0-9]*\)$/\1/p' "${logs[@]}" | paste -sd+)))
skipped=$(cat "${logs[@]}" | grep -c '(Skipped)$' || true)
echo "tests: $((total - skipped)) passed, 0 failed, $skipped skipped"
