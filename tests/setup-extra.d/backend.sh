#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# playwright-core for the activation page test, as pinned by tests/browser/package-lock.json.
# Quick when already done: the installed lock file is compared with the committed one.
set -euo pipefail
dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../browser" && pwd)
if ! command -v npm >/dev/null; then
    echo "backend setup: npm not found; the browser test will be skipped" >&2
    exit 0
fi
stamp=$dir/node_modules/.velmor-installed-lock
if [ -f "$stamp" ] && cmp -s "$stamp" "$dir/package-lock.json" && [ -d "$dir/node_modules/playwright-core" ]; then
    exit 0
fi
echo "backend setup: installing playwright-core into tests/browser/node_modules"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$dir/package-lock.json" "$stamp"
