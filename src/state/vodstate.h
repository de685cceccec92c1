// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogloader.h"
#include "enums.h"
#include "library.h"
#include "movie.h"
#include "movieinfo.h"
#include "series.h"
#include "seriesinfo.h"
#include "watchprogress.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmor {

class AppState;
class LibraryItem;
class PrefsStore;

// Movies and series of the selected playlist: the two libraries and their loading state, the
// favourite and hidden lists of the playlist, its resume positions and the memoised detail
// requests. Follows the application state: another ready playlist drops everything and loads
// anew, and late answers for an older playlist are dropped. Event-loop thread only.
class VodState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool moviesLoading READ moviesLoading NOTIFY changed)
    Q_PROPERTY(bool seriesLoading READ seriesLoading NOTIFY changed)
    Q_PROPERTY(QString moviesError READ moviesErrorText NOTIFY changed)
    Q_PROPERTY(QString seriesError READ seriesErrorText NOTIFY changed)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY changed)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY changed)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY changed)

public:
    static constexpr qsizetype recentLimit = 200;
    static inline const QString moviesFallback = QStringLiteral("Filmler yüklenemedi");
    static inline const QString seriesFallback = QStringLiteral("Diziler yüklenemedi");

    struct Options {
        CatalogLimits limits;
        // Null: the application state's preferences store, else the process-wide one.
        std::shared_ptr<PrefsStore> prefs;
    };

    explicit VodState(AppState* app, QObject* parent = nullptr);
    VodState(AppState* app, Options options, QObject* parent = nullptr);
    ~VodState() override;

    // Completes when both catalogue requests have ended; never throws.
    QCoro::Task<void> load(bool force = false);
    Q_INVOKABLE void reload() { load(true); }

    // Shared, never copied: a new catalogue or another hidden list makes a new library.
    std::shared_ptr<const MovieLibrary> movies() const { return movie_.library; }
    std::shared_ptr<const SeriesLibrary> series() const { return series_.library; }
    bool moviesLoading() const { return movie_.loading; }
    bool seriesLoading() const { return series_.loading; }
    const std::optional<QString>& moviesError() const { return movie_.error; }
    const std::optional<QString>& seriesError() const { return series_.error; }
    QString moviesErrorText() const { return movie_.error.value_or(QString()); }
    QString seriesErrorText() const { return series_.error.value_or(QString()); }
    bool listExpired() const { return listExpired_; }
    int movieCount() const { return int(movie_.library->length()); }
    int seriesCount() const { return int(series_.library->length()); }
    const std::shared_ptr<WatchProgress>& progress() const { return progress_; }
    const QStringList& favoriteMovieIds() const { return movie_.favorites; }
    const QStringList& favoriteSeriesIds() const { return series_.favorites; }
    const QStringList& hiddenMovieCategories() const { return movie_.hidden; }
    const QStringList& hiddenSeriesCategories() const { return series_.hidden; }
    std::optional<qint64> observedPlaylist() const { return observed_; }

    // A Movie counts as a movie, anything else as a series.
    bool isFavorite(const LibraryItem& item) const;
    bool toggleFavorite(const LibraryItem& item);
    // By id, for items that may be gone from the catalogue.
    bool toggleFavorite(VodKind kind, const QString& id);
    QList<Ptr<Movie>> favoriteMovies() const;
    QList<Ptr<Series>> favoriteSeries() const;
    QList<Ptr<Movie>> recentMovies(qsizetype n);
    QList<Ptr<Series>> recentSeries(qsizetype n);

    QList<ProgressEntry> continueWatching() const;
    std::optional<ProgressEntry> progressOf(const QString& key) const;
    QCoro::Task<void> saveProgress(ProgressEntry entry, bool notify = true);
    QCoro::Task<void> dismissProgress(ProgressEntry entry);
    QCoro::Task<void> dismissAllProgress();

    void setCategoriesHidden(VodKind kind, const QStringList& categoryIds, bool hidden);

    // Catalogues and a resume store handed in instead of loaded (generated corpora); the next
    // playlist drops them like loaded ones.
    void adopt(std::shared_ptr<const MovieLibrary> movies, std::shared_ptr<const SeriesLibrary> series,
               std::shared_ptr<WatchProgress> progress);
    // Series details known without asking the panel.
    void rememberSeriesInfo(qint64 seriesId, SeriesInfo info);

    // One request per movie or series while it runs or after it succeeded. A failed movie request
    // gives the empty record, a failed series request its error; either is then forgotten.
    QCoro::Task<MovieInfo> movieInfo(Ptr<Movie> movie);
    QCoro::Task<SeriesInfo> seriesInfo(Ptr<Series> series);
    // Requests sent to the panel for details so far (both kinds).
    int detailRequests() const { return detailRequests_; }

    // Empty without a selected playlist.
    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

    void dispose();

Q_SIGNALS:
    void changed();

private:
    template <class T> struct Kind {
        std::shared_ptr<const Library<T>> library = std::make_shared<const Library<T>>();
        bool loading = false;
        std::optional<QString> error;
        QStringList favorites; // in order
        QSet<QString> favoriteSet;
        QStringList hidden; // in order
        std::optional<std::pair<bool, QList<Ptr<T>>>> recent;
        void setHidden(QStringList ids) {
            hidden = std::move(ids);
            auto next = std::make_shared<Library<T>>(*library);
            next->setHidden(std::make_shared<const QSet<QString>>(hidden.begin(), hidden.end()));
            library = std::move(next);
        }
        void reset(std::shared_ptr<const Library<T>> lib) {
            library = std::move(lib);
            setHidden(hidden);
            recent.reset();
        }
        void setFavorites(QStringList ids) {
            favorites = std::move(ids);
            favoriteSet = QSet<QString>(favorites.begin(), favorites.end());
        }
    };
    // A detail request that several callers may await.
    template <class T> struct Pending {
        std::optional<T> value;
        std::exception_ptr error;
        QList<std::coroutine_handle<>> waiters;
        bool done() const { return value || error; }
    };
    template <class T> static QCoro::Task<T> await(std::shared_ptr<Pending<T>> pending);
    template <class T> static void finish(const std::shared_ptr<Pending<T>>& pending);

    void sync();
    void notify();
    std::shared_ptr<PrefsStore> prefsStore() const;
    std::optional<PlaylistSource> selected() const;
    template <class T> QCoro::Task<void> loadKind(Kind<T>& kind, PlaylistSource source, qint64 playlist);
    template <class T> QList<Ptr<T>> recent(Kind<T>& kind, qsizetype n);
    template <class T> QList<Ptr<T>> favoritesOf(const Kind<T>& kind) const;
    void writeList(const QString& name, const QStringList& list);
    template <class T> auto& memo();
    template <class T, class Item> QCoro::Task<T> details(Ptr<Item> item, qint64 key);
    template <class T, class Item>
    QCoro::Task<void> fetch(std::shared_ptr<Pending<T>> pending, Ptr<Item> item, qint64 key);

    QPointer<AppState> app_;
    Options options_;
    QNetworkAccessManager* http_;
    CatalogLoader loader_;
    std::optional<qint64> observed_;
    Kind<Movie> movie_;
    Kind<Series> series_;
    bool listExpired_ = false;
    std::shared_ptr<WatchProgress> progress_;
    std::shared_ptr<PrefsStore> store_;
    QHash<qint64, std::shared_ptr<Pending<MovieInfo>>> movieMemo_;
    QHash<qint64, std::shared_ptr<Pending<SeriesInfo>>> seriesMemo_;
    int detailRequests_ = 0;
    bool disposed_ = false;
};

} // namespace velmor
