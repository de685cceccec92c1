// SPDX-License-Identifier: GPL-3.0-or-later
#include "guide.h"

#include "catchup.h"

#include <QDateTime>

namespace velmor {

std::shared_ptr<const Guide> Guide::make(std::shared_ptr<const GuideFile> file,
                                         std::shared_ptr<const ChannelCatalog> catalog) {
    // Plain new, because make_shared could not reach the private constructor.
    std::shared_ptr<Guide> g(new Guide);
    g->file_ = std::move(file);
    g->catalog_ = std::move(catalog);
    // Without a file or a catalog nothing is matched: every channel looks up as -1 and the queries
    // come back empty.
    if (!g->file_ || !g->catalog_) return g;
    g->match_.reserve(g->catalog_->items.size());
    for (const Ptr<Channel>& c : g->catalog_->items) {
        int at = c->epgId().isEmpty() ? -1 : g->file_->channelById(c->epgId());
        // An id leading to a guide channel without programmes is no better than none, so the name
        // is tried as well. If that finds nothing either, the empty match by id stays.
        if (at < 0 || g->file_->programmesOf(at) == 0) {
            const int byName = g->file_->channelByKey(c->searchKey());
            if (byName >= 0) {
                at = byName;
                ++g->byName_;
            }
        }
        // The key is the record's address, so an equal Channel that is a copy is not found.
        if (at >= 0) g->match_.insert(c.get(), at);
    }
    return g;
}

void Guide::markCatchup(const Channel& channel, Programme& p, qint64 now) const {
    p.catchup = catchup::reaches(channel, p.start, now);
}

QList<Programme> Guide::programmes(const Channel& channel, qint64 from, qint64 to, qint64 now) const {
    const int at = channelOf(channel);
    if (at < 0) return {};
    QList<Programme> out = file_->programmes(at, from, to);
    for (Programme& p : out)
        markCatchup(channel, p, now);
    return out;
}

std::optional<Programme> Guide::programmeAt(const Channel& channel, qint64 t, qint64 now) const {
    const int at = channelOf(channel);
    if (at < 0) return std::nullopt;
    auto p = file_->at(at, t);
    if (p) markCatchup(channel, *p, now);
    return p;
}

Guide::NowNext Guide::nowNext(const Channel& channel, qint64 now) const {
    NowNext out;
    const int at = channelOf(channel);
    if (at < 0) return out;
    // Two records are enough, since from() begins with the first one ending after now. If that one
    // is on, the second is next; in a gap the first has yet to begin and becomes next itself.
    QList<Programme> two = file_->from(at, now, 2);
    if (!two.isEmpty() && two.first().isOnAt(now)) out.now = two.takeFirst();
    if (!two.isEmpty()) out.next = two.first();
    if (out.now) markCatchup(channel, *out.now, now);
    if (out.next) markCatchup(channel, *out.next, now);
    return out;
}

Guide::Days Guide::days(const Channel& channel, qint64 now) const {
    const int at = channelOf(channel);
    if (at < 0) return {};
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const auto dayOf = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t).date(); };
    Days d;
    const auto [first, last] = file_->span(at);
    if (first == last) return d;
    if (channel.catchup() != CatchupKind::none) {
        // A catch-up channel that states no days counts as having one. The archive's reach is then
        // cut to the guide's first programme: 7 archive days with a guide starting 3 days ago give
        // back = 3.
        const qint64 reach = now - qint64(std::max(channel.catchupDays(), 1)) * 86400;
        d.back = int(std::max<qint64>(0, dayOf(std::max(reach, first)).daysTo(today)));
    }
    // The stop is exclusive, so a last programme ending exactly at midnight must not count the day
    // that begins there; hence the second taken off.
    d.forward = int(std::max<qint64>(0, today.daysTo(dayOf(last - 1))));
    return d;
}

QList<EpgEntry> Guide::shortGuide(const Channel& channel, qint64 now, int count) const {
    QList<EpgEntry> out;
    const int at = channelOf(channel);
    if (at < 0) return out;
    for (const Programme& p : file_->from(at, now, count))
        out.append({p.title, QDateTime::fromSecsSinceEpoch(p.start, Qt::UTC),
                    QDateTime::fromSecsSinceEpoch(p.stop, Qt::UTC)});
    return out;
}

} // namespace velmor
