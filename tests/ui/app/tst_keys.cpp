// SPDX-License-Identifier: GPL-3.0-or-later
// Qt Quick Test runner for the key handling of the playlists screens (tst_*.qml beside this file).
#include <QtQuickTest>
QUICK_TEST_MAIN(velmor_keys)
