// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"
#include "playlistrowsmodel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// What the start-up and playlists screens read from the application's state, in types the QML
// tools know, and the operations they start; results come back as signals. GUI thread only.
class Session : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(velmor::ui::StartPhase::Value phase READ phase NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString deviceCode READ deviceCode NOTIFY changed)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY changed)
    // The page where playlists are added for this device from another device
    Q_PROPERTY(QString activationLink READ activationLink NOTIFY changed)
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(qint64 activeId READ activeId NOTIFY changed)
    Q_PROPERTY(velmor::ui::PlaylistRowsModel* playlists READ playlists CONSTANT)
public:
    static Session* instance();
    static Session* create(QQmlEngine*, QJSEngine*);

    StartPhase::Value phase() const;
    QString error() const;
    bool offline() const;
    QString deviceCode() const;
    QString deviceKey() const;
    QString activationLink() const;
    QString activeName() const;
    qint64 activeId() const;
    PlaylistRowsModel* playlists() { return &rows_; }

    // Starts start-up again ("Tekrar dene").
    Q_INVOKABLE void retry();
    // Ends with selected(id) once the playlist is selected and its catalogue has loaded.
    Q_INVOKABLE void selectPlaylist(qint64 id);
    // Ends with deleteFailed(text) when the backend refused.
    Q_INVOKABLE void deletePlaylist(qint64 id);
    // Asks the backend for playlists added elsewhere (first run only; failures are silent).
    Q_INVOKABLE void checkRemotePlaylists();

    // Called by App once the state object exists.
    void attach(QObject* appState);

Q_SIGNALS:
    void changed();
    void selected(qint64 id);
    void deleteFailed(const QString& text);
    // A background failure worded for a toast.
    void notice(const QString& text);

private:
    explicit Session(QObject* parent = nullptr);
    void refresh();
    QCoro::Task<> select(qint64 id);
    QCoro::Task<> remove(qint64 id);
    QCoro::Task<> checkRemote();

    QPointer<QObject> state_;
    PlaylistRowsModel rows_;
};

} // namespace velmor::ui
