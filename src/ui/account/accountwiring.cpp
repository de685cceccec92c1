// SPDX-License-Identifier: GPL-3.0-or-later
#include "accountwiring.h"

#include "app.h"
#include "appvodstate.h"
#include "livesource.h"
#include "toasthost.h"

namespace velmor::ui {

// Hands the application's shared parts to the account tab's view models as QML makes them. Each
// constructor reads its parts once, so an object made before App has its AppState is handed null.
WiredAccountViewModel::WiredAccountViewModel(QObject* parent)
    : AccountViewModel(App::instance()->appState(), appVodState(), parent) {}

WiredCategoryManagerViewModel::WiredCategoryManagerViewModel(QObject* parent)
    : CategoryManagerViewModel(App::instance()->appState(), appVodState(), parent) {}

WiredConnectionTestViewModel::WiredConnectionTestViewModel(QObject* parent)
    : ConnectionTestViewModel(parent) {
    setTester(App::instance()->connectionTester());
}

WiredParentalLock::WiredParentalLock(QObject* parent)
    : ParentalLock(parent) {
    // Without an index the lock stays detached: hasPin and showAdult answer false, and
    // setAdultWithPin, tapTile and submitPin do nothing.
    if (CatalogIndex* index = LiveSource::index()) attach(index);
    setToasts(ToastHost::instance());
}

} // namespace velmor::ui
