// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefsstore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmor {

// One resume position. Immutable by use: a changed entry is a new one.
struct ProgressEntry {
    QString key;                      // "k": the item key of a movie or an episode
    std::chrono::seconds position{0}; // "p"
    std::chrono::seconds duration{0}; // "d": 0 when the player had no length
    qint64 time = 0;                  // "t": saved at, ms since the epoch
    QString title;                    // "ti"
    std::optional<QString> subtitle;  // "su"
    std::optional<QString> image;     // "im"
    std::optional<qint64> seriesId;   // "si"
    bool dismissed = false;           // "x": 1

    // position / duration within 0..1; 0 without a duration.
    double fraction() const;
    // duration - position within 0..duration.
    std::chrono::seconds remaining() const;
    // Has a length and reached 92 % of it.
    bool finished() const;
    // From 30 s on, until finished.
    bool resumable() const;
    ProgressEntry asDismissed() const;

    // The JSON object, keys in the order k, p, d, t, ti, su, im, si, x; optional ones only when set.
    void appendJson(QByteArray& out) const;
    QByteArray toJson() const;

    bool operator==(const ProgressEntry&) const = default;
};

// The resume positions of one playlist, kept as one JSON array under "pl." + id + ".progress" in
// the preferences store; at most 400 entries, the oldest by time dropped first.
class WatchProgress {
public:
    static constexpr qsizetype maxEntries = 400;
    static constexpr qsizetype maxContinue = 20;

    // Reads the stored array; never fails on bad text (keeps the entries read before the problem).
    WatchProgress(std::shared_ptr<PrefsStore> store, qint64 playlistId);
    static QCoro::Task<std::shared_ptr<WatchProgress>> load(qint64 playlistId); // the shared store
    static QCoro::Task<std::shared_ptr<WatchProgress>> load(std::shared_ptr<PrefsStore> store,
                                                            qint64 playlistId);

    // Each completes when the text is written; a failed write is thrown (the map keeps the change).
    QCoro::Task<void> save(ProgressEntry entry);
    QCoro::Task<void> dismiss(ProgressEntry entry);
    QCoro::Task<void> dismissAll();

    // Per series (or per item without one) the newest entry, when resumable and not dismissed;
    // newest first, at most 20.
    QList<ProgressEntry> continueWatching() const;
    // The newest entry of the series, dismissed or not.
    std::optional<ProgressEntry> lastOfSeries(qint64 seriesId) const;

    std::optional<ProgressEntry> entry(const QString& key) const;
    const std::vector<ProgressEntry>& entries() const { return entries_; } // map order
    qsizetype size() const { return qsizetype(entries_.size()); }
    const QString& storeKey() const { return key_; }

    // The entries of a stored text, up to the first element that does not read.
    static std::vector<ProgressEntry> parse(const QByteArray& utf8);
    static QByteArray serialize(const std::vector<ProgressEntry>& entries);

private:
    void put(ProgressEntry entry);
    void trimAndWrite();
    void reindex();
    std::shared_ptr<PrefsStore> store_;
    QString key_;
    std::vector<ProgressEntry> entries_;
    QHash<QString, size_t> index_;
};

} // namespace velmor
