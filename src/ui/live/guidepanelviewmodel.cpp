// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidepanelviewmodel.h"

#include "catalogindex.h"
#include "format.h"

#include <QPointer>

namespace velmor::ui {

// Keeps the guide entries of one channel and works out from the clock which is on air and which
// come next. A new channel or index starts a fetch, which empties the entries and fills them when
// the answer arrives. Each such change ends in refresh, which recomputes the positions, sets the
// minute timer and signals the views. The getters read that one stored result, so title, times and
// progress belong to the same moment.
GuidePanelViewModel::GuidePanelViewModel(QObject* parent)
    : QObject(parent)
    , clock_([] { return QDateTime::currentDateTimeUtc(); }) {
    // Single shot, because each refresh measures the distance to the next minute anew; a repeating
    // timer would drift.
    minute_.setSingleShot(true);
    connect(&minute_, &QTimer::timeout, this, &GuidePanelViewModel::refresh);
}

GuidePanelViewModel::~GuidePanelViewModel() = default;

void GuidePanelViewModel::attach(CatalogIndex* index) {
    index_ = index;
    // Also resolves a channel id that was set before the index was there.
    fetch();
}

void GuidePanelViewModel::setChannelId(const QString& id) {
    if (id == channelId_) return;
    channelId_ = id;
    Q_EMIT channelChanged();
    fetch();
}

void GuidePanelViewModel::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

// One request per channel; an answer for a channel no longer shown is dropped.
void GuidePanelViewModel::fetch() {
    // If channel A takes number 1 and B then takes 2, A's late answer compares 1 with 2 and is
    // discarded.
    const int generation = ++generation_;
    entries_.clear();
    channel_ = index_ && !channelId_.isEmpty() ? index_->channelById(channelId_) : nullptr;
    pending_ = bool(channel_);
    // Run before the request so that the old programme vanishes at once and the waiting text
    // shows; without a channel it also stops the timer.
    refresh();
    if (!channel_) return;
    QPointer<GuidePanelViewModel> self(this);
    // Captures nothing on purpose: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda when fetch returns.
    auto run = [](QPointer<GuidePanelViewModel> self, QPointer<CatalogIndex> index, Ptr<Channel> channel,
                  int generation) -> QCoro::Task<void> {
        QList<EpgEntry> entries;
        if (index) {
            auto task = index->epgFor(channel);
            entries = co_await task;
        }
        // The panel may have been destroyed during the wait, so self is tested before its
        // generation is read.
        if (!self || self->generation_ != generation) co_return;
        self->entries_ = std::move(entries);
        self->pending_ = false;
        self->refresh();
    };
    // Dropping the task does not cancel the coroutine; it runs on and finishes by itself.
    auto task = run(self, index_, channel_, generation);
    Q_UNUSED(task);
}

// At 15.250 seconds past the minute this gives 44750; exactly on the minute it gives a whole
// 60000, not 0.
int GuidePanelViewModel::msToNextMinute(const QDateTime& now) {
    const qint64 ms = now.toMSecsSinceEpoch() % 60000;
    return int(qMax<qint64>(1, 60000 - ms));
}

void GuidePanelViewModel::armTimer() {
    if (channel_)
        minute_.start(msToNextMinute(now_) + 50); // just past the minute, never just before it
    else
        minute_.stop();
}

// current_ and upcoming_ are positions in entries_, so this must run after every change to that
// list, before a getter reads them.
void GuidePanelViewModel::refresh() {
    now_ = clock_();
    current_ = -1;
    upcoming_.clear();
    const int wanted = compact_ ? 1 : 2;
    for (int i = 0; i < entries_.size(); ++i) {
        const EpgEntry& e = entries_[i];
        if (current_ < 0 && e.isLiveAt(now_)) current_ = i;
        // Takes the first later entries in list order, so they are the next ones only if the list
        // is sorted by start. At 20:30, with starts at 20:00, 21:00 and 22:00, positions 1 and 2
        // are kept, or just 1 when compact.
        if (e.start > now_ && upcoming_.size() < wanted) upcoming_.append(i);
    }
    armTimer();
    Q_EMIT changed();
}

QString GuidePanelViewModel::headerLine() const {
    if (!channel_) return {};
    return QString::number(channel_->number()) + QStringLiteral(" · ") + channel_->displayName();
}

QString GuidePanelViewModel::title() const {
    if (current_ >= 0) return entries_[current_].title;
    // Tells a guide still awaited from one that arrived without a current programme.
    return pending_ ? QStringLiteral("…") : QStringLiteral("Yayın bilgisi yok");
}

QString GuidePanelViewModel::startText() const {
    return current_ >= 0 ? hhmm(entries_[current_].start.toLocalTime()) : QString();
}

QString GuidePanelViewModel::endText() const {
    return current_ >= 0 ? hhmm(entries_[current_].end.toLocalTime()) : QString();
}

double GuidePanelViewModel::progress() const {
    // Measured at the stored time, not the present one, so the bar moves only with a refresh.
    return current_ >= 0 ? entries_[current_].progressAt(now_) : 0;
}

QVariantList GuidePanelViewModel::upcoming() const {
    QVariantList out;
    for (int i : upcoming_)
        out.append(QVariantMap{
            {QStringLiteral("time"),
             QStringLiteral("Sonra ") + hhmm(entries_[i].start.toLocalTime()) + QStringLiteral("  ")},
            {QStringLiteral("title"), entries_[i].title}});
    return out;
}

} // namespace velmor::ui
