#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher without its application beside it: exit code 1 and the one line on standard error.
set -uo pipefail
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/velmor" "$dir/velmor"
QT_QPA_PLATFORM=offscreen "$dir/velmor" --data-dir "$dir/data" 2>"$dir/err"
code=$?
if [ "$code" -ne 1 ]; then echo "exit code $code, expected 1"; cat "$dir/err"; exit 1; fi
if ! grep -qx 'Failed to create view controller.' "$dir/err"; then echo "no message:"; cat "$dir/err"; exit 1; fi
echo "1 passed, 0 failed"
