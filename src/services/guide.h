// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"
#include "epgentry.h"
#include "guidefile.h"
#include "programme.h"

#include <QHash>
#include <memory>
#include <optional>

namespace velmor {

// The stored guide of a playlist matched to its catalog: what the guide screen, the short guide and
// the state driver ask. A channel is matched by its guide id (tvg-id, epg_channel_id), else by its
// clean name folded as search folds it. Immutable once made (make it on a worker for a large
// catalog); any thread may read it. Times are Unix seconds, UTC; programmes come with `catchup` set
// for the channel and the moment given.
class Guide {
public:
    // The guide keeps the catalog: its lookups go by the records' addresses.
    static std::shared_ptr<const Guide> make(std::shared_ptr<const GuideFile> file,
                                             std::shared_ptr<const ChannelCatalog> catalog);

    const GuideFile& file() const { return *file_; }
    const std::shared_ptr<const ChannelCatalog>& catalog() const { return catalog_; }
    qint64 fetchedAt() const { return file_->fetchedAt(); }
    // How many channels of the catalog have a guide channel, and how many by name only.
    qsizetype matched() const { return match_.size(); }
    qsizetype matchedByName() const { return byName_; }

    bool has(const Channel& channel) const { return match_.contains(&channel); }
    // The programmes overlapping [from, to), in order.
    QList<Programme> programmes(const Channel& channel, qint64 from, qint64 to, qint64 now) const;
    // The programme on at t.
    std::optional<Programme> programmeAt(const Channel& channel, qint64 t, qint64 now) const;
    // The programme on at now (absent in a gap) and the next one to begin.
    struct NowNext {
        std::optional<Programme> now;
        std::optional<Programme> next;
    };
    NowNext nowNext(const Channel& channel, qint64 now) const;
    // Whole local days before today that the archive and the guide both reach, and after today that
    // the guide reaches (0 and 0 for a channel without a guide).
    struct Days {
        int back = 0;
        int forward = 0;
    };
    Days days(const Channel& channel, qint64 now) const;
    // The short guide's form: up to `count` entries from the one on at now.
    QList<EpgEntry> shortGuide(const Channel& channel, qint64 now, int count = 4) const;

private:
    Guide() = default;
    int channelOf(const Channel& channel) const { return match_.value(&channel, -1); }
    void markCatchup(const Channel& channel, Programme& p, qint64 now) const;

    std::shared_ptr<const GuideFile> file_;
    std::shared_ptr<const ChannelCatalog> catalog_;
    QHash<const Channel*, int> match_;
    qsizetype byName_ = 0;
};

} // namespace velmor
