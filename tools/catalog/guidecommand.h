// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// velmor-catalog guide FILE|http(s)://... [--m3u LIST] [--store PATH]: reads a programme guide
// (XMLTV, plain or gzip) the way the player does and prints, as JSON lines, what it holds (counts,
// time span, timing) and, with an M3U list, how its channels match. --store keeps the guide file
// the player would store. Returns the exit code (1 with the user's sentence when reading fails).
int runGuideCommand(const QStringList& args);
