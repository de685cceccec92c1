// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appstate.h"
#include "movieinfo.h"
#include "seriesinfo.h"
#include "vodresume.h"
#include "vodsnapshot.h"
#include "vodstate.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

class VodBrowserModel;

// The movie and series data of the selected playlist as the screens read it, over the one
// VodState of the run (its loader, favourites and resume store): the state's libraries and lists
// with the switches of the application state, as one snapshot that follows every change, and the
// hand-over from a detail page to the player. UI thread only.
class VodFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static VodFeed* create(QQmlEngine*, QJSEngine*);
    // Without a state of its own, the feed makes one over app.
    explicit VodFeed(AppState* app, VodState* state = nullptr, QObject* parent = nullptr);

    const VodSnapshot& snapshot() const { return snap_; }
    VodState* state() const { return state_; }
    // The instance QML gets, when set before the first use (tests and benchmarks hand their own).
    static void setShared(VodFeed* feed);
    // Generated catalogues for tests and benchmarks: the libraries and the resume store go to the
    // state, the playlist and switches of the snapshot stand until the state changes playlist.
    void setSnapshot(VodSnapshot snapshot);
    AppState* appState() const { return app_; }

    // The model follows every change and writes favourites and the sort order back here.
    Q_INVOKABLE void attach(velmor::ui::VodBrowserModel* model);
    Q_INVOKABLE void reload();
    // True when the item became a favourite.
    bool toggleFavorite(bool movie, const QString& id);
    bool isFavorite(bool movie, const QString& id) const;
    // Written and waited for; listeners are told only when notify is true.
    QCoro::Task<void> saveProgress(ProgressEntry entry, bool notify);
    QCoro::Task<void> dismissProgress(QString key);
    // Remembered per movie or series once answered; a failed movie request gives the empty record,
    // a failed series request throws and is asked again next time.
    QCoro::Task<MovieInfo> movieInfo(Ptr<Movie> movie);
    QCoro::Task<SeriesInfo> seriesInfo(Ptr<Series> series);
    // What the next player opens: handed over by a detail screen, taken by the player.
    void setPending(QList<VodItemRequest> items, std::chrono::seconds start);
    std::pair<QList<VodItemRequest>, std::chrono::seconds> takePending();
    // Series details known without asking the panel (tests hand their own).
    void rememberSeriesInfo(qint64 seriesId, SeriesInfo info);
    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    QPointer<AppState> app_;
    QPointer<VodState> state_;
    VodSnapshot snap_;
    // The switches of a handed-in snapshot, kept while the state stays on the same playlist.
    std::optional<VodSnapshot> fixed_;
    std::optional<qint64> fixedFor_;
    QList<VodItemRequest> pending_;
    std::chrono::seconds pendingStart_{0};
};

} // namespace velmor::ui
