#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests and benchmarks: ./test.sh
# builds those), prepares the demo data and starts the program beside the host window. The demo
# lives in ./demo; delete that folder to start from fresh data. JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")"
# Why the windows cannot show here ("" when they can). The programs show on X11 wherever an X
# server opens, a Wayland desktop's XWayland included, whatever QT_QPA_PLATFORM lists; the
# display is tried by xdpyinfo, once x11-utils is installed.
display_problem() {
    # The programs keep the list's first entry only when it is one of these two (its name
    # before any ":" options), and show on X11 otherwise.
    local first=${QT_QPA_PLATFORM:-}
    first=${first%%;*}
    case "${first%%:*}" in
    offscreen | minimal)
        echo "QT_QPA_PLATFORM is \"$QT_QPA_PLATFORM\", which shows no window: unset it."
        return
        ;;
    esac
    local elsewhere="run this in a desktop session, or log in to this machine with ssh -X from"
    elsewhere+=" one that has a display."
    if [ -n "${WAYLAND_DISPLAY:-}" ] || [ "${XDG_SESSION_TYPE:-}" = wayland ]; then
        elsewhere="the programs show on X11: on a Wayland desktop, turn XWayland on (it sets"
        elsewhere+=" DISPLAY)."
    fi
    if [ -z "${DISPLAY:-}" ]; then
        echo "No display: $elsewhere"
    elif command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
        echo "The display \"$DISPLAY\" cannot be opened: $elsewhere"
    fi
}
# Said before the first build, which can take half an hour; the build and the demo still run.
said=$(display_problem)
if [ -n "$said" ]; then
    echo "$said This run installs, builds and prepares the demo, then stops." >&2
fi
./scripts/install-deps
./scripts/build rentform tabload sumprint kalvari-host famdb_tool
./scripts/demo
export TRIVOX_WINDIR="$PWD/demo/"
# Asked again (xdpyinfo may have come with the install); a reason said above is not repeated.
problem=$(display_problem)
if [ -n "$problem" ]; then
    [ "$problem" = "$said" ] || echo "$problem" >&2
    exit 1
fi
# Its "ready" is for the tests; its reasons on standard error are for the user.
build/host/kalvari-host >/dev/null &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true' EXIT
# rentform refuses to start until the host's window shows; a first start (cold font caches, a
# window manager mapping it) can take seconds.
for _ in $(seq 100); do
    xwininfo -name Kalvari 2>/dev/null | grep -q IsViewable && break
    kill -0 $host_pid 2>/dev/null || break
    sleep 0.1
done
# It said why it could not show its window.
if ! kill -0 $host_pid 2>/dev/null; then
    wait $host_pid || true
    exit 1
fi
build/app/rentform
