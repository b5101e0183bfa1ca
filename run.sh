#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests and benchmarks: ./test.sh
# builds those), prepares the demo data and starts the program beside the host window. The demo
# lives in ./demo; delete that folder to start from fresh data. JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"
no_display="No display: run this in a desktop session, or log in to this machine with ssh -X"
no_display+=" from one that has a display."
# Said before the first build, which can take half an hour; the build and the demo still run.
if [ -z "${DISPLAY:-}" ]; then
    echo "$no_display This run installs, builds and prepares the demo, then stops." >&2
fi
./scripts/install-deps
./scripts/build rentform tabload sumprint kalvari-host famdb_tool
./scripts/demo
export TRIVOX_WINDIR="$PWD/demo/"
if [ -z "${DISPLAY:-}" ]; then
    echo "$no_display" >&2
    exit 1
fi
build/host/kalvari-host &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true' EXIT
# rentform refuses to start until the host's window shows; a first start (cold font caches, a
# window manager mapping it) can take seconds.
for _ in $(seq 100); do
    xwininfo -name Kalvari 2>/dev/null | grep -q IsViewable && break
    kill -0 $host_pid 2>/dev/null || break
    sleep 0.1
done
build/app/rentform
