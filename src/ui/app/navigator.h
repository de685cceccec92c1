// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// Pages pushed on top of the root view. Screens ask here; the root view's stack does it, so a page
// survives the phase changes underneath it. GUI thread only.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Pages above the root view; 0 when only the root view shows.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
public:
    static Navigator* instance();
    static Navigator* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void openPlaylists() { Q_EMIT pushRequested(PushedPage::Playlists, {}); }
    Q_INVOKABLE void editPlaylist(qint64 id) {
        Q_EMIT pushRequested(PushedPage::EditPlaylist, {{QStringLiteral("playlistId"), id}});
    }
    Q_INVOKABLE void openCategoryManager() { Q_EMIT pushRequested(PushedPage::CategoryManager, {}); }
    Q_INVOKABLE void back() { Q_EMIT popRequested(); }

    int depth() const { return depth_; }
    void setDepth(int depth);

Q_SIGNALS:
    void pushRequested(velmor::ui::PushedPage::Value page, const QVariantMap& properties);
    void popRequested();
    void depthChanged();

private:
    explicit Navigator(QObject* parent = nullptr);
    int depth_ = 0;
};

} // namespace velmor::ui
