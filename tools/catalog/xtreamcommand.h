// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

// velmor-catalog xtream SERVER USER COMMAND [ID]: what the panel client reads, as JSON lines.
// The password comes from VELMOR_PASSWORD or a prompt without echo. Runs the application's event
// loop; returns the exit code (1 with the user's sentence on standard error when loading fails).
int runXtreamCommand(const QStringList& args);

// velmor-catalog m3u http(s)://...: the download goes through CatalogLoader.load; print writes the
// finished catalog (and may empty it while it writes).
int runM3uUrl(const QString& url, const std::function<void(velmor::ChannelCatalog&)>& print);

bool isWebAddress(const QString& text);

// Runs body on the application's event loop to its end; a failure prints the user's sentence on
// standard error. Returns the exit code.
int runOnLoop(std::function<QCoro::Task<void>()> body);
