#!/usr/bin/env bash
# Set-up as run.sh does, building everything (the tests and benchmarks too), the format and
# clang-tidy checks, then every test. Ends with the reason of each test that was skipped, then
# ctest's summary line. JOBS sets the parallel jobs of the build, the lint and ctest (default:
# one a core).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(./scripts/jobs)
./scripts/install-deps
./scripts/build
echo "== Format check (scripts/check-format)"
./scripts/check-format
echo "== clang-tidy over the engine libraries (scripts/lint, $jobs jobs; about two minutes on two)"
./scripts/lint
echo "== Tests (ctest, $jobs jobs)"
cd build
# One X server for the tests that need a real display; the rest run offscreen.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$jobs" --timeout 600 \
    | tee ctest.out || status=$?
# ctest names a skipped test but not why: each reason the test gave follows.
if [ -f Testing/Temporary/LastTest.log ]; then
    awk '/^\[ RUN      \] / { name = $4 }
         /: Skipped$/ { getline why; print "Skipped: " name ": " why }' \
        Testing/Temporary/LastTest.log
fi
grep -E '^[0-9]+% tests passed' ctest.out || true
exit $status
