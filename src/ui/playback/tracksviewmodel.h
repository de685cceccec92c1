// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mpvplayer.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The audio and subtitle choice of what a player plays: the rows with their labels and check
// marks, following the player's track list. A choice changes the current playback only.
// GUI thread only.
class TracksViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::MpvPlayer* player READ player WRITE setPlayer NOTIFY changed)
    // [{id, label, selected}]
    Q_PROPERTY(QVariantList audio READ audio NOTIFY changed)
    Q_PROPERTY(QVariantList subtitles READ subtitles NOTIFY changed)
public:
    using QObject::QObject;

    // "Kapalı" for "no"; language and title joined by " · "; "Parça " + id without either.
    static QString label(const MediaTrack& track);
    // Without a reported list, only the pseudo tracks.
    static QList<MediaTrack> audioRows(const QList<MediaTrack>& tracks);
    static QList<MediaTrack> subtitleRows(const QList<MediaTrack>& tracks);

    MpvPlayer* player() const { return player_; }
    void setPlayer(MpvPlayer* player);
    QVariantList audio() const;
    QVariantList subtitles() const;

    Q_INVOKABLE void selectAudio(const QString& id);
    Q_INVOKABLE void selectSubtitle(const QString& id);

Q_SIGNALS:
    void changed();

private:
    QPointer<MpvPlayer> player_;
};

} // namespace velmor::ui
