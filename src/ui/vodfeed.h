#pragma once

#include "appstate.h"
#include "catalogloader.h"
#include "libraryprefs.h"
#include "movieinfo.h"
#include "seriesinfo.h"
#include "vodresume.h"
#include "vodsnapshot.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace velmor::ui {

class VodBrowserModel;

// The movie and series data of the selected playlist as the screens read it: both catalogues,
// favourites, hidden categories and the resume store, reloaded when the ready playlist changes.
// It stands in for the shared VOD state object until that one exists, behind the same snapshot.
// UI thread only.
class VodFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static VodFeed* create(QQmlEngine*, QJSEngine*);
    explicit VodFeed(AppState* app, QObject* parent = nullptr);

    const VodSnapshot& snapshot() const { return snap_; }
    // The instance QML gets, when set before the first use (tests and benchmarks hand their own).
    static void setShared(VodFeed* feed);
    // Replaces what the screens show; tests and benchmarks feed generated catalogues through it.
    void setSnapshot(VodSnapshot snapshot);
    AppState* appState() const { return app_; }

    // The model follows every change and writes favourites and the sort order back here.
    Q_INVOKABLE void attach(velmor::ui::VodBrowserModel* model);
    Q_INVOKABLE void reload() { start(true); }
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
    void rememberSeriesInfo(qint64 seriesId, SeriesInfo info) {
        seriesInfo_.insert(seriesId, std::move(info));
    }
    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

Q_SIGNALS:
    void changed();

private:
    void sync();
    void refreshSwitches();
    void start(bool force);
    QCoro::Task<void> load(qint64 playlistId, bool force);
    bool stale(qint64 playlistId) const { return observed_ != playlistId; }

    QPointer<AppState> app_;
    QNetworkAccessManager* http_;
    CatalogLoader loader_;
    std::optional<qint64> observed_;
    std::optional<LibraryPrefs> prefs_;
    std::shared_ptr<WatchProgress> progress_;
    VodSnapshot snap_;
    QHash<qint64, MovieInfo> movieInfo_;
    QHash<qint64, SeriesInfo> seriesInfo_;
    QList<VodItemRequest> pending_;
    std::chrono::seconds pendingStart_{0};
};

} // namespace velmor::ui
