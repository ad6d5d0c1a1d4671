#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build test package
# One layout for all C++ sources, the repository's .clang-format; a file that differs fails
# the run before anything is built.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
# Every message the program shows is translated into Korean, and no translation is left over.
po/check.sh
# Every option that decides what is tested is set here, so that a build folder configured
# otherwise before (./run.sh builds without tests) cannot switch tests off.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAPCHIGI_BUILD_TESTS=ON \
    -DHAPCHIGI_BUILD_GUI=ON -DHAPCHIGI_SANITIZE=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --no-tests=error --output-on-failure -j"$(nproc)" | tee ctest.log
cd ..

# The layers below the window again, under AddressSanitizer and UndefinedBehaviorSanitizer; at
# -O1 with line tables, enough for their reports, as this build serves the tests alone.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAPCHIGI_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DHAPCHIGI_SANITIZE=ON -DHAPCHIGI_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)" | tee build-asan/ctest.log

# A short fuzz run over package input, from a fixed seed so that every run walks the same
# inputs as far as the time allows; a crash fails the run and leaves its input in
# build-fuzz/fuzz/findings. Longer runs, from fresh seeds, are for developers (see docs/robustness.md).
fuzz/run.sh 60 -seed=1

# Both test runs together, in one line: reaching here means none failed, and a run that
# executed no test is a failure, not a pass.
passed=0 skipped=0
for log in build/ctest.log build-asan/ctest.log; do
    total=$(sed -n 's/.*tests failed out of \([0-9]*\)$/\1/p' "$log")
    skips=$(grep -c '(Skipped)$' "$log" || true)
    if ((${total:-0} - skips <= 0)); then
        echo "tests: FAILED, ${log%/*} executed no test" >&2
        exit 1
    fi
    passed=$((passed + total - skips)) skipped=$((skipped + skips))
done
echo "tests: $passed passed, 0 failed, $skipped skipped"
