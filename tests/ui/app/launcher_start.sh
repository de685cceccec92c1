#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher with a stand-in module Velmor beside it: the root gets the program's arguments
# without the program path and Qt.quit() ends the run with 0; a root that is not a window ends it
# with 1 and the one line.
set -uo pipefail
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL $1"; cat "$dir/err"; failed=$((failed + 1)); }

module() { # module ROOT_QML: a module Velmor whose VelmorApp is ROOT_QML
    rm -rf "$dir/data"
    mkdir -p "$dir/data/Velmor"
    printf 'module Velmor\nVelmorApp 1.0 VelmorApp.qml\n' >"$dir/data/Velmor/qmldir"
    printf '%s\n' "$1" >"$dir/data/Velmor/VelmorApp.qml"
}
cp "$build/bin/velmor" "$dir/velmor"

module 'import QtQuick
Window {
    property var launchArguments: []
    Timer { interval: 0; running: true; onTriggered: { console.log("args " + JSON.stringify(launchArguments)); Qt.quit() } }
}'
QT_QPA_PLATFORM=offscreen "$dir/velmor" --data-dir "$dir/d" "Çalma listesi" 2>"$dir/err"
code=$?
[ "$code" -eq 0 ] || fail "window root: exit code $code, expected 0"
grep -qF 'args ["--data-dir","'"$dir"'/d","Çalma listesi"]' "$dir/err" || fail "window root: arguments"

module 'import QtQuick
Item { property var launchArguments: [] }'
QT_QPA_PLATFORM=offscreen "$dir/velmor" 2>"$dir/err"
code=$?
[ "$code" -eq 1 ] || fail "item root: exit code $code, expected 1"
grep -qx 'Failed to create view controller.' "$dir/err" || fail "item root: no message"

echo "$((2 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
