// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracksviewmodel.h"

namespace velmor::ui {

namespace {
// Ids of mpv's pseudo tracks: "auto" leaves the choice to the player, "no" turns the track off.
const QString autoId = QStringLiteral("auto");
const QString noId = QStringLiteral("no");

// Marks the row whose id equals the selected one. While the selection is "auto" no row is marked,
// as both row lists leave that track out.
QVariantList rows(const QList<MediaTrack>& list, const QString& selected) {
    QVariantList out;
    for (const MediaTrack& t : list)
        out.append(QVariantMap{{QStringLiteral("id"), t.id},
                               {QStringLiteral("label"), TracksViewModel::label(t)},
                               {QStringLiteral("selected"), t.id == selected}});
    return out;
}
} // namespace

// "tr" with the title "Stereo" gives "tr · Stereo"; a track with only one of them shows that one
// without the separator.
QString TracksViewModel::label(const MediaTrack& track) {
    if (track.id == noId) return QStringLiteral("Kapalı");
    QStringList parts;
    if (!track.language.isEmpty()) parts << track.language;
    if (!track.title.isEmpty()) parts << track.title;
    if (parts.isEmpty()) return QStringLiteral("Parça ") + track.id;
    return parts.join(QStringLiteral(" · "));
}

// Drops both pseudo tracks, so the audio rows offer no way to switch sound off.
QList<MediaTrack> TracksViewModel::audioRows(const QList<MediaTrack>& tracks) {
    QList<MediaTrack> out;
    for (const MediaTrack& t : tracks)
        if (t.id != autoId && t.id != noId) out.append(t);
    return out;
}

QList<MediaTrack> TracksViewModel::subtitleRows(const QList<MediaTrack>& tracks) {
    QList<MediaTrack> out;
    for (const MediaTrack& t : tracks)
        if (t.id != autoId) out.append(t);
    // There is at least one subtitle row: an empty result gets the "off" row. A non-empty list is
    // kept as reported.
    if (out.isEmpty()) out.append(MediaTrack{noId, {}, {}});
    return out;
}

void TracksViewModel::setPlayer(MpvPlayer* p) {
    if (p == player_) return;
    // Without this, track changes of the old player would still refresh the rows. player_ is a
    // QPointer, so a player destroyed meanwhile is null and is skipped.
    if (player_) disconnect(player_, nullptr, this, nullptr);
    player_ = p;
    if (p) connect(p, &MpvPlayer::tracksChanged, this, &TracksViewModel::changed);
    Q_EMIT changed();
}

QVariantList TracksViewModel::audio() const {
    if (!player_) return {};
    return rows(audioRows(player_->audioTracks()), player_->selectedAudio());
}

QVariantList TracksViewModel::subtitles() const {
    // Without a player the single "off" row appears as selected.
    if (!player_) return rows(subtitleRows({}), noId);
    return rows(subtitleRows(player_->subtitleTracks()), player_->selectedSubtitle());
}

void TracksViewModel::selectAudio(const QString& id) {
    if (player_) player_->selectAudio(id);
}

void TracksViewModel::selectSubtitle(const QString& id) {
    if (player_) player_->selectSubtitle(id);
}

} // namespace velmor::ui
