// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmor {

// The platform's folder for the local stores: %LOCALAPPDATA%\Velmor (else %APPDATA%, else the temporary
// folder) on Windows; $XDG_DATA_HOME/Velmor, else ~/.local/share/Velmor, elsewhere.
QString defaultDataDir();

// The folder given with "--data-dir DIR" or "--data-dir=DIR", absent when the argument is missing.
std::optional<QString> dataDirArgument(const QStringList& arguments);

// The files named on the command line (velmor FILE.m3u, a desktop's "open with"): every argument
// that is not an option nor the value of --data-dir, as an absolute path, in order.
QStringList fileArguments(const QStringList& arguments);

// The run's choice, made once at start-up before any store is used (the --data-dir folder).
void setDataDirOverride(const std::optional<QString>& directory);
std::optional<QString> dataDirOverride();

// The folder the stores of this run use: the override, else defaultDataDir().
QString dataDir();

} // namespace velmor
