// SPDX-License-Identifier: GPL-3.0-or-later
#include "guideviewmodel.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>

namespace velmor::ui {

using GuideKinds::Action;
using GuideKinds::Arrangement;
using GuideKinds::Move;

// Serves the channel rows of a programme guide and works out everything its time grid shows: day
// bounds, block positions, focus, details and what Enter does. refresh() pulls the guide and
// channels through the functions handed to attach(), and tick() brings the time-dependent values
// up to date. Key and pointer input ends in setFocus(), which holds the row, the programme and, if
// needed, the day together. Positions derive from dayStart_ and the column width, while anchor_
// remembers the time that vertical moves keep to. State is written before the signals that make
// QML read it again.
QVariant GuideRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Channel& c = *rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return c.displayName();
    case IdRole: return c.id();
    case NumberRole: return c.number() > 0 ? QString::number(c.number()) : QString();
    case LogoRole: return c.logo().value_or(QString());
    case InitialsRole: return c.initials();
    case ArchiveRole: return c.catchup() != CatchupKind::none;
    default: return {};
    }
}

QHash<int, QByteArray> GuideRowsModel::roleNames() const {
    return {{IdRole, "channelId"}, {NumberRole, "number"},     {NameRole, "name"},
            {LogoRole, "logo"},    {InitialsRole, "initials"}, {ArchiveRole, "archive"}};
}

void GuideRowsModel::reset(QList<Ptr<Channel>> rows) {
    // Compared before the move replaces the old list; the signal waits until the reset has ended,
    // so its readers see the new size.
    const bool countChange = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChange) Q_EMIT countChanged();
}

GuideViewModel::GuideViewModel(QObject* parent)
    : QObject(parent)
    , rows_(new GuideRowsModel(this)) {
    // Gives the day valid bounds before attach(), from the system clock and zone that the default
    // Deps fall back to.
    setDay(0);
}

void GuideViewModel::attach(Deps deps) {
    deps_ = std::move(deps);
    refresh();
}

void GuideViewModel::refresh() {
    guide_ = deps_.guide ? deps_.guide() : nullptr;
    // Taken before the rows are replaced, so the focus follows the channel to its new row. If the
    // channel is gone, the focus goes to row 0.
    const QString focusedId = channelAt(focusRow_) ? channelAt(focusRow_)->id() : QString();
    QList<Ptr<Channel>> channels = deps_.channels ? deps_.channels() : QList<Ptr<Channel>>{};
    // An equal list skips the model reset, which would make views rebuild their rows.
    if (channels != rows_->rows()) rows_->reset(std::move(channels));
    int row = 0;
    if (!focusedId.isEmpty())
        for (int i = 0; i < rows_->rowCount(); ++i)
            if (rows_->rows().at(i)->id() == focusedId) {
                row = i;
                break;
            }
    Q_EMIT rowsChanged();
    // The zone or the date may differ since the last call, so the same offset can mean other
    // bounds.
    setDay(dayOffset_);
    ++revision_;
    Q_EMIT blocksChanged();
    // An anchor of 0 means no time has been chosen yet, and the present is used.
    const qint64 t = anchor_ ? anchor_ : now();
    setFocus(row, pickAt(row, t));
    // setFocus() has just moved the anchor to the programme's start. Putting it back keeps
    // repeated refreshes from shifting it: 20:20 inside a 20:00 programme stays 20:20.
    anchor_ = t;
}

void GuideViewModel::tick() {
    // A new day begins at midnight: today's strip moves along with it.
    setDay(dayOffset_);
    // Raised even when the day is unchanged, because the onAir and past flags of the blocks depend
    // on the clock.
    ++revision_;
    Q_EMIT blocksChanged();
    Q_EMIT timeChanged();
    Q_EMIT focusChanged();
}

void GuideViewModel::setWidth(qreal w) {
    if (qFuzzyCompare(w, width_)) return;
    width_ = w;
    Q_EMIT layoutChanged();
    // The column width follows the arrangement, so positions on the time axis change too: a
    // 24-hour day is 48 × 200 = 9600 wide, but 48 × 150 = 7200 when narrow.
    Q_EMIT dayChanged();
    Q_EMIT focusChanged();
    Q_EMIT timeChanged();
}

// The limits are inclusive: 900 is Wide, 899 is Medium, 600 is Medium and 599 is Narrow.
Arrangement GuideViewModel::arrangementFor(qreal width) {
    if (width >= 900) return Arrangement::Wide;
    if (width >= 600) return Arrangement::Medium;
    return Arrangement::Narrow;
}

int GuideViewModel::channelColumnWidth() const {
    switch (arrangement()) {
    case Arrangement::Wide: return 232;
    case Arrangement::Medium: return 176;
    case Arrangement::Narrow: return 72; // logo and number only
    }
    return 232;
}

int GuideViewModel::columnWidth() const { return arrangement() == Arrangement::Narrow ? 150 : 200; }

void GuideViewModel::setPageRows(int rows) {
    // At least one row, so that a page move has a step to make.
    rows = qMax(1, rows);
    if (rows == pageRows_) return;
    pageRows_ = rows;
    Q_EMIT layoutChanged();
}

QString GuideViewModel::emptyText() const {
    if (rows_->rowCount() == 0) return QStringLiteral("Bu kategoride kanal yok.");
    if (!guide_) return QStringLiteral("Bu liste için yayın akışı henüz yok.\nListeye bir rehber adresi eklenince burada görünür.");
    return {};
}

Ptr<Channel> GuideViewModel::channelAt(int row) const {
    if (row < 0 || row >= rows_->rowCount()) return nullptr;
    return rows_->rows().at(row);
}

QString GuideViewModel::localTime(qint64 t, const QString& format) const {
    // Fixed to Turkish, so day and month names match the other texts whatever the system's locale
    // is.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(QDateTime::fromSecsSinceEpoch(t, deps_.zone), format);
}

void GuideViewModel::setDay(int offset) {
    const QDate today = QDateTime::fromSecsSinceEpoch(now(), deps_.zone).date();
    const QDate day = today.addDays(offset);
    const qint64 start = QDateTime(day, QTime(0, 0), deps_.zone).toSecsSinceEpoch();
    // The end is the next calendar midnight, not the start plus 86400, so a day on which the
    // clocks change gets its real length, such as 23 or 25 hours.
    const qint64 end = QDateTime(day.addDays(1), QTime(0, 0), deps_.zone).toSecsSinceEpoch();
    // The bounds are compared as well as the offset: after midnight offset 0 is unchanged, yet it
    // stands for another day.
    if (offset == dayOffset_ && start == dayStart_ && end == dayEnd_) return;
    dayOffset_ = offset;
    dayStart_ = start;
    dayEnd_ = end;
    ++revision_;
    Q_EMIT dayChanged();
    Q_EMIT timeChanged();
    Q_EMIT blocksChanged();
}

qreal GuideViewModel::xFor(qint64 t) const {
    // With 200-wide columns, 20:00 on an ordinary day is 72000 × 200 / 1800 = 8000. Times before
    // the day give negative values.
    return qreal(t - dayStart_) * columnWidth() / (kColumnMinutes * 60.0);
}

qint64 GuideViewModel::timeAt(qreal x) const {
    return dayStart_ + qint64(x * kColumnMinutes * 60.0 / columnWidth());
}

QVariantList GuideViewModel::columns() const {
    QVariantList out;
    // Steps by elapsed time, not by clock reading: an ordinary day has 48 columns, a 25-hour day
    // 50, with the labels of the repeated hour appearing twice.
    for (qint64 t = dayStart_; t < dayEnd_; t += kColumnMinutes * 60)
        out.append(QVariantMap{{QStringLiteral("x"), xFor(t)}, {QStringLiteral("label"), localTime(t, QStringLiteral("HH:mm"))}});
    return out;
}

// The limits belong to the focused channel, so the days on offer can change when the focus goes to
// another row.
Guide::Days GuideViewModel::dayLimits() const {
    const Ptr<Channel> c = channelAt(focusRow_);
    if (!guide_ || !c) return {};
    return guide_->days(*c, now());
}

QVariantList GuideViewModel::days() const {
    const Guide::Days limits = dayLimits();
    const QDate today = QDateTime::fromSecsSinceEpoch(now(), deps_.zone).date();
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QVariantList out;
    // Both ends are included: back 2 and forward 1 give four entries, a dated one, "Dün", "Bugün"
    // and "Yarın".
    for (int d = -limits.back; d <= limits.forward; ++d) {
        QString label = d == 0 ? QStringLiteral("Bugün") : d == -1 ? QStringLiteral("Dün") : d == 1 ? QStringLiteral("Yarın")
                                                                                                 : turkish.toString(today.addDays(d), QStringLiteral("ddd d MMM"));
        out.append(QVariantMap{{QStringLiteral("offset"), d},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("current"), d == dayOffset_}});
    }
    return out;
}

QString GuideViewModel::timeRange(const Programme& p) const {
    return localTime(p.start, QStringLiteral("HH:mm")) + u'–' + localTime(p.stop, QStringLiteral("HH:mm"));
}

QString GuideViewModel::blockName(const Programme& p) const { return timeRange(p) + QStringLiteral(" · ") + p.title; }

QVariantList GuideViewModel::blocks(int row, qreal fromX, qreal toX) const {
    const Ptr<Channel> c = channelAt(row);
    if (!guide_ || !c) return {};
    const qint64 from = qMax(dayStart_, timeAt(fromX));
    // timeAt() cuts fractions of a second off; the extra second keeps the right edge inside the
    // half-open range.
    const qint64 to = qMin(dayEnd_, timeAt(toX) + 1);
    if (from >= to) return {};
    // Read once, so that all blocks of this answer agree on what is on air and what is past.
    const qint64 t = now();
    QVariantList out;
    for (const Programme& p : guide_->programmes(*c, from, to, t)) {
        // Only the drawn part is cut at midnight. A programme from 23:30 to 00:30 is one 30-minute
        // column wide on its first day, while its start, stop and time text stay whole.
        const qreal x0 = xFor(qMax(p.start, dayStart_));
        const qreal x1 = xFor(qMin(p.stop, dayEnd_));
        out.append(QVariantMap{{QStringLiteral("x"), x0},
                               {QStringLiteral("width"), x1 - x0},
                               {QStringLiteral("start"), p.start},
                               {QStringLiteral("stop"), p.stop},
                               {QStringLiteral("title"), p.title},
                               {QStringLiteral("time"), timeRange(p)},
                               {QStringLiteral("name"), blockName(p)},
                               {QStringLiteral("onAir"), p.isOnAt(t)},
                               {QStringLiteral("past"), p.stop <= t},
                               {QStringLiteral("archive"), p.catchup}});
    }
    return out;
}

// Cut at the day's start as blocks() does, so the focus lines up with its block. On an empty row
// it marks the anchor, with width 0.
qreal GuideViewModel::focusX() const { return focus_ ? xFor(qMax(focus_->start, dayStart_)) : xFor(anchor_); }

qreal GuideViewModel::focusWidth() const {
    return focus_ ? xFor(qMin(focus_->stop, dayEnd_)) - focusX() : 0;
}

std::optional<Programme> GuideViewModel::pickAt(int row, qint64 t) const {
    const Ptr<Channel> c = channelAt(row);
    if (!guide_ || !c) return std::nullopt;
    const qint64 n = now();
    if (auto p = guide_->programmeAt(*c, t, n)) return p;
    const QList<Programme> after = guide_->programmes(*c, t, dayEnd_, n);
    // Taking the first here and the last below relies on programmes() answering in time order. In
    // a gap at 03:00 with the next programme at 06:00, the 06:00 one is picked.
    if (!after.isEmpty()) return after.first();
    const QList<Programme> before = guide_->programmes(*c, dayStart_, t, n);
    if (!before.isEmpty()) return before.last();
    return std::nullopt;
}

void GuideViewModel::setFocus(int row, std::optional<Programme> p, bool keepAnchor) {
    // The inner qMax keeps the upper bound at 0 for an empty list, where it would be -1 and below
    // the lower bound.
    focusRow_ = qBound(0, row, qMax(0, rows_->rowCount() - 1));
    focus_ = std::move(p);
    // dayEnd_ is exclusive, so the last second that belongs to the day is one before it.
    if (focus_ && !keepAnchor) anchor_ = qBound(dayStart_, focus_->start, dayEnd_ - 1);
    // A programme of another day brings its day on screen.
    if (focus_) {
        // The point of the programme nearest the anchor decides the day. For 23:30 to 00:30, an
        // anchor at 23:40 means the first day and one at 00:10 the second.
        const qint64 mid = qMax(focus_->start, qMin(focus_->stop - 1, anchor_));
        if (mid < dayStart_ || mid >= dayEnd_) {
            const QDate today = QDateTime::fromSecsSinceEpoch(now(), deps_.zone).date();
            setDay(int(today.daysTo(QDateTime::fromSecsSinceEpoch(mid, deps_.zone).date())));
        }
    }
    if (!notice_.isEmpty()) {
        notice_.clear();
        Q_EMIT noticeChanged();
    }
    Q_EMIT focusChanged();
    // Sent even without a notice to clear: detailStatus also shows the focused programme's
    // category and state, but is announced through this signal. Likewise dayChanged below, since
    // days depends on the focused channel.
    Q_EMIT noticeChanged();
    Q_EMIT dayChanged();
}

void GuideViewModel::move(Move move) {
    const Ptr<Channel> c = channelAt(focusRow_);
    if (!c) return;
    const qint64 n = now();
    switch (move) {
    case Move::Left:
    case Move::Right: {
        if (!guide_ || !focus_) return;
        const Guide::Days limits = dayLimits();
        const QDate today = QDateTime::fromSecsSinceEpoch(n, deps_.zone).date();
        const qint64 first = QDateTime(today.addDays(-limits.back), QTime(0, 0), deps_.zone).toSecsSinceEpoch();
        // Midnight after the last day on offer, hence the + 1. With forward 1 this is the start of
        // the day after tomorrow.
        const qint64 last = QDateTime(today.addDays(limits.forward + 1), QTime(0, 0), deps_.zone).toSecsSinceEpoch();
        std::optional<Programme> next;
        if (move == Move::Right) {
            if (focus_->stop >= last) return;
            // Looks at most 86400 seconds past the focused programme's end; if nothing suitable
            // turns up there, the focus stays.
            const QList<Programme> after = guide_->programmes(*c, focus_->stop, qMin(last, focus_->stop + 86400), n);
            // Programmes that overlap the focused one are passed over, so Right always goes to a
            // later start.
            for (const Programme& p : after)
                if (p.start >= focus_->stop) {
                    next = p;
                    break;
                }
        } else {
            if (focus_->start <= first) return;
            const QList<Programme> before = guide_->programmes(*c, qMax(first, focus_->start - 86400), focus_->start, n);
            // Walked from the end, so the closest earlier programme is found first.
            for (auto it = before.rbegin(); it != before.rend(); ++it)
                if (it->stop <= focus_->start) {
                    next = *it;
                    break;
                }
        }
        if (!next) return;
        // Set before setFocus(), which reads the anchor to choose the day when the programme
        // crosses midnight.
        anchor_ = next->start;
        setFocus(focusRow_, next, true);
        // The anchor stays within the programme's stretch on screen.
        anchor_ = qBound(dayStart_, next->start, dayEnd_ - 1);
        return;
    }
    case Move::Up:
    case Move::Down:
    case Move::PageUp:
    case Move::PageDown: {
        const int step = move == Move::Up ? -1 : move == Move::Down ? 1 : move == Move::PageUp ? -pageRows_ : pageRows_;
        // The channel check at the top guarantees at least one row, so the upper bound is never
        // negative. A page move near an edge stops on the edge row.
        const int row = qBound(0, focusRow_ + step, rows_->rowCount() - 1);
        if (row == focusRow_) return;
        // The anchor is kept, so going down through programmes with different starts does not
        // drift: from 20:20, each row is searched at 20:20 again.
        setFocus(row, pickAt(row, anchor_), true);
        return;
    }
    case Move::Now:
        // Comes first because pickAt() searches for neighbours within the bounds of the current
        // day.
        setDay(0);
        anchor_ = n;
        setFocus(focusRow_, pickAt(focusRow_, n), true);
        return;
    }
}

bool GuideViewModel::keyPressed(int key) {
    switch (key) {
    case Qt::Key_Left: move(Move::Left); return true;
    case Qt::Key_Right: move(Move::Right); return true;
    case Qt::Key_Up:
        if (focusRow_ == 0) return false; // on to the day strip
        move(Move::Up);
        return true;
    // Handled even on the last row, where nothing moves, so the key does not travel on out of the
    // grid.
    case Qt::Key_Down: move(Move::Down); return true;
    case Qt::Key_PageUp: move(Move::PageUp); return true;
    case Qt::Key_PageDown: move(Move::PageDown); return true;
    case Qt::Key_Home: move(Move::Now); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select: activate(); return true;
    default: return false;
    }
}

void GuideViewModel::focusAt(int row, qint64 t) {
    const Ptr<Channel> c = channelAt(row);
    if (!c || !guide_) return;
    // Unlike pickAt(), this looks for no neighbour: a gap between programmes gives an empty focus
    // at exactly t.
    auto p = guide_->programmeAt(*c, t, now());
    anchor_ = t;
    setFocus(row, p, true);
}

void GuideViewModel::selectDay(int offset) {
    const Guide::Days limits = dayLimits();
    offset = qBound(-limits.back, offset, limits.forward);
    if (offset == dayOffset_) return;
    // Taken before setDay() changes dayStart_. An anchor at 20:20 is 73200 seconds into an
    // ordinary day and lands equally far into the new one; the bound below matters when that day
    // is shorter.
    const qint64 timeOfDay = anchor_ - dayStart_;
    setDay(offset);
    anchor_ = qBound(dayStart_, dayStart_ + timeOfDay, dayEnd_ - 1);
    setFocus(focusRow_, pickAt(focusRow_, anchor_), true);
}

QString GuideViewModel::detailTitle() const { return focus_ ? focus_->title : QStringLiteral("Yayın akışı yok"); }

QString GuideViewModel::detailTime() const {
    if (!focus_) return {};
    return localTime(focus_->start, QStringLiteral("d MMMM dddd")) + QStringLiteral(" · ") + timeRange(*focus_);
}

QString GuideViewModel::detailState() const {
    if (!focus_) return {};
    const qint64 n = now();
    if (focus_->isOnAt(n))
        return QStringLiteral("Şimdi yayında · izlemek için Enter");
    if (focus_->stop <= n)
        return focus_->catchup ? QStringLiteral("Arşivde · baştan izlemek için Enter") : QStringLiteral("Yayınlandı · arşivde yok");
    // Rounds up, so 1 second reads as 1 minute and 61 seconds as 2. From 3541 seconds on the
    // result is 60 and the general wording takes over.
    const qint64 minutes = (focus_->start - n + 59) / 60;
    if (minutes < 60) return QStringLiteral("%1 dakika sonra").arg(minutes);
    return QStringLiteral("Yakında");
}

QString GuideViewModel::detailChannel() const {
    const Ptr<Channel> c = channelAt(focusRow_);
    return c ? c->displayName() : QString();
}

namespace {
QString joined(const QStringList& parts) {
    QStringList out;
    // Empty parts are left out, so no separator stands without text beside it.
    for (const QString& p : parts)
        if (!p.isEmpty()) out << p;
    return out.join(QStringLiteral(" · "));
}
} // namespace

QString GuideViewModel::detailHeader() const { return joined({detailChannel(), detailTime()}); }

QString GuideViewModel::detailStatus() const {
    // A notice takes the place of the state until setFocus() clears it.
    return joined({detailCategory(), notice_.isEmpty() ? detailState() : notice_});
}

QString GuideViewModel::dayLabel() const {
    for (const QVariant& d : days())
        if (d.toMap().value(QStringLiteral("current")).toBool()) return d.toMap().value(QStringLiteral("label")).toString();
    return QStringLiteral("Bugün");
}

Action GuideViewModel::activate() {
    const Ptr<Channel> c = channelAt(focusRow_);
    if (!c || !focus_) return Action::None;
    const qint64 n = now();
    Action action = Action::None;
    if (focus_->isOnAt(n)) {
        // The whole row list goes along with the channel, not just the one to play.
        if (deps_.playLive) deps_.playLive(c, rows_->rows());
        action = Action::PlayLive;
    } else if (focus_->stop <= n) {
        if (focus_->catchup) {
            if (deps_.playArchive) deps_.playArchive(c, focus_->start, focus_->stop);
            action = Action::PlayArchive;
        } else {
            notice_ = QStringLiteral("Bu program kanalın arşivinde yok.");
            Q_EMIT noticeChanged();
            // Returns before played() is emitted, as nothing started. A programme still to come
            // falls through with None and sends no signal either.
            return Action::NoArchive;
        }
    }
    if (action != Action::None) Q_EMIT played(action);
    return action;
}

Action GuideViewModel::restart() {
    const Ptr<Channel> c = channelAt(focusRow_);
    // canRestart() also checks that there is a focused programme, which the lines below
    // dereference.
    if (!c || !canRestart()) return Action::None;
    if (deps_.playArchive) deps_.playArchive(c, focus_->start, focus_->stop);
    Q_EMIT played(Action::PlayArchive);
    return Action::PlayArchive;
}

Action GuideViewModel::activateAt(int row, qint64 t) {
    // Focusing first lets activate() work on the programme at t; in a gap the focus is empty and
    // the result is None.
    focusAt(row, t);
    return activate();
}

} // namespace velmor::ui
