// SPDX-License-Identifier: GPL-3.0-or-later
#include "catchup.h"

#include "channel.h"

#include <QDateTime>
#include <QUrl>
#include <algorithm>

namespace velmor::catchup {

// Turns a channel's archive settings and a programme's times into the address that replays it.
// address first asks reaches whether the archive still holds the programme, then picks a form by
// the channel's catch-up kind. The template kinds go through expand, which replaces tokens one at
// a time, while the Flussonic and Xtream kinds rebuild the path of the stream address. Nothing
// here keeps state, and the current time is passed in.
bool reaches(const Channel& channel, qint64 start, qint64 now) {
    if (channel.catchup() == CatchupKind::none || start > now) return false;
    // Zero days count as one, so a channel with an archive reaches back at least a day.
    const qint64 days = std::max(channel.catchupDays(), 1);
    // The oldest moment is included: with now 1000000 and one day, a start of 913600 still passes.
    return start >= now - days * 86400;
}

namespace {

QString two(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

// The value of one token, or nothing when the name is not one.
std::optional<QString> token(QStringView name, qint64 start, qint64 end, qint64 now) {
    qint64 divisor = 1;
    // Only duration and offset take a divisor, and it must be positive, which also rules out
    // division by zero. {duration:60} for 5400 seconds gives 90; {utc:60} is unknown and stays as
    // text.
    if (const qsizetype colon = name.indexOf(u':'); colon > 0) {
        bool ok = false;
        divisor = name.mid(colon + 1).toLongLong(&ok);
        if (!ok || divisor <= 0) return std::nullopt;
        name = name.left(colon);
        if (name != u"duration" && name != u"offset") return std::nullopt;
    }
    if (name == u"utc" || name == u"start") return QString::number(start);
    if (name == u"end" || name == u"utcend") return QString::number(end);
    if (name == u"lutc" || name == u"now" || name == u"timestamp") return QString::number(now);
    // Whole division drops the rest: 100 seconds by 60 gives 1.
    if (name == u"duration") return QString::number((end - start) / divisor);
    if (name == u"offset") return QString::number((now - start) / divisor);
    if (name.size() != 1) return std::nullopt;
    const QDateTime t = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
    // Case matters: m is the month and M the minute. Both are read in UTC, whatever the local
    // zone.
    switch (name[0].unicode()) {
    case 'Y': return QString::number(t.date().year());
    case 'm': return two(t.date().month());
    case 'd': return two(t.date().day());
    case 'H': return two(t.time().hour());
    case 'M': return two(t.time().minute());
    case 'S': return two(t.time().second());
    default: return std::nullopt;
    }
}

QString withQuery(const QString& url, const QString& query) {
    return url + (url.contains(u'?') ? u'&' : u'?') + query;
}

// The scheme must be 1 to 9 characters long, so a "://" further in, such as inside a query value,
// does not make an address absolute.
bool isAbsolute(QStringView address) {
    const qsizetype colon = address.indexOf(u"://");
    return colon > 0 && colon < 10;
}

// http://host/live/user/pass/7.ts or http://host/user/pass/7 → http://host/timeshift/user/pass/
// MINUTES/Y-m-d:H-M/7.ts
std::optional<QString> xtreamArchive(const QString& stream, qint64 start, qint64 end) {
    QUrl url(stream);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    // Dropping the optional live part leaves user, password and stream file, the only shape
    // accepted.
    if (parts.size() == 4 && parts[0] == u"live") parts.removeFirst();
    if (parts.size() != 3) return std::nullopt;
    QString id = parts[2];
    QString ext = QStringLiteral("ts");
    // Without an extension ts is used. A dot in first place is part of the id, so the id cannot
    // end up empty.
    if (const qsizetype dot = id.lastIndexOf(u'.'); dot > 0) {
        ext = id.mid(dot + 1);
        id.truncate(dot);
    }
    const QDateTime t = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
    // Rounds up so the end is not cut off: 5400 seconds give 90 minutes, 5401 give 91.
    const qint64 minutes = std::max<qint64>(1, (end - start + 59) / 60);
    // One arg call fills all places in a single pass, so a "%1" inside a user name or password is
    // not replaced in turn.
    url.setPath(QStringLiteral("/timeshift/%1/%2/%3/%4/%5.%6")
                    .arg(parts[0], parts[1], QString::number(minutes),
                         t.toString(QStringLiteral("yyyy-MM-dd:HH-mm")), id, ext));
    return url.toString(QUrl::FullyEncoded);
}

// A Flussonic stream's archive beside it: .../index.m3u8 → .../index-START-DURATION.m3u8,
// .../mpegts → .../timeshift_abs-START.ts; any other address → its folder's index-START-DURATION.m3u8.
std::optional<QString> flussonicArchive(const QString& stream, qint64 start, qint64 end) {
    QUrl url(stream);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    QString path = url.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return std::nullopt;
    const QString last = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    // Start and length, not start and end: 1000 to 4600 gives 1000-3600.
    const QString times = QString::number(start) + u'-' + QString::number(end - start);
    // With those times index.m3u8 becomes index-1000-3600.m3u8, and another .ts name becomes
    // archive-1000-3600.ts. The mpegts form carries the start alone. In the last case the whole
    // path is taken as the folder, so /cam gives /cam/index-1000-3600.m3u8.
    if (last == u"mpegts")
        path = folder + QStringLiteral("timeshift_abs-") + QString::number(start) + QStringLiteral(".ts");
    else if (last.endsWith(u".m3u8"))
        path = folder + last.chopped(5) + u'-' + times + QStringLiteral(".m3u8");
    else if (last.endsWith(u".ts"))
        path = folder + QStringLiteral("archive-") + times + QStringLiteral(".ts");
    else
        path = path + (path.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("index-") + times +
               QStringLiteral(".m3u8");
    url.setPath(path);
    url.setQuery(QUrl(stream).query());
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString expand(QStringView pattern, qint64 start, qint64 end, qint64 now) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const bool dollar = pattern[i] == u'$' && i + 1 < pattern.size() && pattern[i + 1] == u'{';
        if (pattern[i] == u'{' || dollar) {
            const qsizetype open = i + (dollar ? 1 : 0);
            const qsizetype close = pattern.indexOf(u'}', open + 1);
            if (close > open) {
                // On an unknown name only one character is copied and the scan goes on right after
                // it, so in "{a{utc}" the inner token is still filled. Inserted values are not
                // scanned again.
                if (const auto value = token(pattern.mid(open + 1, close - open - 1), start, end, now)) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += pattern[i++];
    }
    return out;
}

std::optional<QString> address(const Channel& channel, qint64 start, qint64 end, qint64 now) {
    // Empty or reversed times are refused here, so the lengths computed below are positive.
    if (!reaches(channel, start, now) || end <= start) return std::nullopt;
    const QString stream = channel.url();
    const QString source = QString::fromUtf8(channel.catchupSource());
    const QString shiftQuery = QStringLiteral("utc={utc}&lutc={lutc}");
    switch (channel.catchup()) {
    case CatchupKind::none:
        return std::nullopt;
    case CatchupKind::standard:
        if (source.isEmpty()) return expand(withQuery(stream, shiftQuery), start, end, now);
        // An absolute template replaces the stream address; any other is added to its end. Tokens
        // in the stream address are filled in as well.
        return expand(isAbsolute(source) ? source : stream + source, start, end, now);
    case CatchupKind::append:
        if (source.isEmpty()) return expand(withQuery(stream, shiftQuery), start, end, now);
        // Here the template is joined to the stream address even when it looks absolute.
        return expand(stream + source, start, end, now);
    case CatchupKind::shift:
        return expand(withQuery(stream, shiftQuery), start, end, now);
    case CatchupKind::flussonic:
        return flussonicArchive(stream, start, end);
    case CatchupKind::xc:
        return xtreamArchive(stream, start, end);
    }
    return std::nullopt;
}

} // namespace velmor::catchup
