// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vodfeed.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// A movie's or a series' detail screen: facts, plot and credits (plain provider text), the play
// button's label and start, favourites, and for a series the season chips and episode tiles with
// their resume state. Follows every change of the feed. UI thread only.
class VodDetailViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool series READ series WRITE setSeries NOTIFY changed)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
    Q_PROPERTY(bool resumable READ resumable NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    // [{label, text}]: "Tür", "Oyuncular", "Yönetmen" when known
    Q_PROPERTY(QVariantList credits READ credits NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed) // [{number, label}], 2 or more
    Q_PROPERTY(int season READ season NOTIFY changed)
    // [{id, code, line, title, plot, image, fraction, watched, highlighted}]
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
public:
    explicit VodDetailViewModel(QObject* parent = nullptr);
    void setFeed(VodFeed* feed);

    bool series() const { return series_; }
    void setSeries(bool series);
    QString itemId() const { return id_; }
    void setItemId(const QString& id);
    bool found() const;
    QString title() const;
    QString poster() const;
    QStringList facts() const;
    QString quality() const;
    bool favorite() const;
    QString playLabel() const;
    bool playEnabled() const;
    bool resumable() const;
    double fraction() const;
    bool loading() const { return loading_; }
    QString plot() const;
    QVariantList credits() const;
    QString problem() const { return problem_; }
    QVariantList seasons() const;
    int season() const;
    QVariantList episodes() const;

    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void selectSeason(int number) {
        picked_ = number;
        Q_EMIT changed();
    }
    // Hand the play list to the feed; the screen then opens the player.
    Q_INVOKABLE void play();
    Q_INVOKABLE void playFromStart();
    Q_INVOKABLE void playEpisode(const QString& episodeId);

Q_SIGNALS:
    void changed();
    void playRequested();

private:
    void fetch();
    Ptr<Movie> movie() const;
    Ptr<Series> seriesItem() const;
    std::optional<ProgressEntry> movieEntry() const;
    std::optional<SeriesResume> resume() const;
    void playFrom(const Episode& episode, std::chrono::seconds start);

    QPointer<VodFeed> feed_;
    bool series_ = false;
    QString id_;
    bool loading_ = false;
    QString problem_;
    std::optional<MovieInfo> movieInfo_;
    std::optional<SeriesInfo> seriesInfo_;
    std::optional<int> picked_;
    int generation_ = 0;
};

} // namespace velmor::ui
