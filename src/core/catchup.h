// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "channelguide.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace velmor {

class Channel;

// Where a channel's archive serves a programme that was on earlier. Times are Unix seconds, UTC.
namespace catchup {

// A day back when a list marks a channel's archive without saying how far it reaches.
constexpr int defaultDays = 1;

// Whether the channel's archive holds the programme from `start` on: it has an archive, the
// programme has begun (one on air may be watched from its start) and began within the archive's days.
bool reaches(const Channel& channel, qint64 start, qint64 now);

// The template with its tokens filled in: {utc} and {start} (the programme's start), {end} and
// {utcend}, {lutc}, {now} and {timestamp} (now), {duration} (end - start) and {offset} (now - start),
// in seconds or divided as {duration:60}; {Y} {m} {d} {H} {M} {S} of the start; the same names
// spelled ${…}. Unknown tokens stay as written.
QString expand(QStringView pattern, qint64 start, qint64 end, qint64 now);

// The address that plays the programme [start, end) from its start, or nothing when the archive does
// not reach it or the stream address does not have the form the kind needs.
std::optional<QString> address(const Channel& channel, qint64 start, qint64 end, qint64 now);

} // namespace catchup

} // namespace velmor
