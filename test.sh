#!/usr/bin/env bash
# Set-up as run.sh does, the format and clang-tidy checks, then every test. Ends with ctest's
# summary line.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
./scripts/build
./scripts/check-format
./scripts/lint
cd build
# One X server for the tests that need a real display; the rest run offscreen.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
