#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One player per data folder, with the real program on an X server of its own: two first starts at
# once leave one player running (not on the fatal screen) and one start that ends with 0; a later
# start's arguments reach the running player, and that start ends with 0 as well.
set -uo pipefail
build=$1
dir=$(mktemp -d)
xvfb=
running=()
cleanup() {
    for p in "${running[@]}"; do kill "$p" 2>/dev/null; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

for n in $(seq 150 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 0.5
    kill -0 "$xvfb" 2>/dev/null && break
    xvfb=
done
[ -n "$xvfb" ] || { echo "no X server"; exit 1; }
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="velmor.boot=true"
# No backend answers: the player starts offline on its first-run screen.
export VELMOR_API_BASE_URL=http://127.0.0.1:9

alive() { kill -0 "$1" 2>/dev/null; }
# waitfor SECONDS COMMAND...: true once the command succeeds within the time
waitfor() {
    local end=$((SECONDS + $1))
    shift
    while [ $SECONDS -lt $end ]; do "$@" && return 0; sleep 0.1; done
    return 1
}
oneEnded() { ! alive "$1" || ! alive "$2"; }

rounds=5
for round in $(seq $rounds); do
    data=$dir/d$round
    "$build/bin/velmor" --data-dir "$data" >"$dir/a$round.log" 2>&1 &
    a=$!
    "$build/bin/velmor" --data-dir "$data" >"$dir/b$round.log" 2>&1 &
    b=$!
    running=("$a" "$b")
    if ! waitfor 30 oneEnded "$a" "$b"; then
        fail "round $round: both starts still run"
        continue
    fi
    if alive "$a"; then keep=$a; gone=$b; keeplog=$dir/a$round.log; else keep=$b; gone=$a; keeplog=$dir/b$round.log; fi
    wait "$gone"
    code=$?
    [ "$code" -eq 0 ] || fail "round $round: the second start ended with $code"
    sleep 1
    alive "$keep" || { fail "round $round: no player kept running"; cat "$keeplog"; continue; }
    waitfor 20 grep -q "boot: phase needsPlaylist" "$keeplog" || fail "round $round: the player did not reach its first-run screen"
    grep -q "boot: phase fatal" "$keeplog" && fail "round $round: the player ended on the fatal screen"

    # A later start with a file to open: handed over, then gone with 0.
    "$build/bin/velmor" --data-dir "$data" "Ev listesi.m3u" >"$dir/c$round.log" 2>&1
    code=$?
    [ "$code" -eq 0 ] || fail "round $round: the later start ended with $code"
    waitfor 10 grep -q "boot: a second start handed over 1 files" "$keeplog" ||
        fail "round $round: the arguments did not reach the running player"
    alive "$keep" || fail "round $round: the running player went away"
    kill "$keep"
    wait "$keep" 2>/dev/null
    running=()
done

echo "$((rounds - failed)) rounds passed, $failed failures"
[ "$failed" -eq 0 ]
