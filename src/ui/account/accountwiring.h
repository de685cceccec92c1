// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accountviewmodel.h"
#include "categorymanagerviewmodel.h"
#include "connectiontestviewmodel.h"
#include "parentallock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The account tab's one wiring place: its view models as the screens make them, handed the
// application's state, its movie and series state, the connection test and the catalog index.
// The view models themselves reach for nothing; tests make them with their own parts.
// GUI thread only.

class WiredAccountViewModel : public velmor::ui::AccountViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountViewModel)
public:
    explicit WiredAccountViewModel(QObject* parent = nullptr);
};

class WiredCategoryManagerViewModel : public velmor::ui::CategoryManagerViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CategoryManagerViewModel)
public:
    explicit WiredCategoryManagerViewModel(QObject* parent = nullptr);
};

class WiredConnectionTestViewModel : public velmor::ui::ConnectionTestViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ConnectionTestViewModel)
public:
    explicit WiredConnectionTestViewModel(QObject* parent = nullptr);
};

// Also on the live tab's category picker: the lock is the catalog's, wherever it is asked.
class WiredParentalLock : public velmor::ui::ParentalLock {
    Q_OBJECT
    QML_NAMED_ELEMENT(ParentalLock)
public:
    explicit WiredParentalLock(QObject* parent = nullptr);
};

} // namespace velmor::ui
