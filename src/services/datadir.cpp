// SPDX-License-Identifier: GPL-3.0-or-later
#include "datadir.h"

#include <QDir>
#include <QMutex>

namespace velmor {

namespace {
// Decides which folder the local stores use and sorts the command line into that folder and the
// files to open. The value found by dataDirArgument() takes effect only once it is passed to
// setDataDirOverride(); dataDir() then prefers it to the platform's default. The mutex guards the
// override, which is copied out under the lock. Nothing here creates a folder.
QMutex overrideMutex;
std::optional<QString> overrideDir;

QString envDir(const char* name) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString() : v;
}
} // namespace

QString defaultDataDir() {
#ifdef _WIN32
    QString base = envDir("LOCALAPPDATA");
    if (base.isEmpty()) base = envDir("APPDATA");
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir::cleanPath(base + QStringLiteral("/Velmor"));
#else
    QString base = envDir("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // cleanPath() removes doubled separators: a base of "/srv/d/" gives "/srv/d/Velmor".
    return QDir::cleanPath(base + QStringLiteral("/Velmor"));
#endif
}

std::optional<QString> dataDirArgument(const QStringList& arguments) {
    static const QString flag = QStringLiteral("--data-dir");
    static const QString prefix = QStringLiteral("--data-dir=");
    std::optional<QString> found;
    // The last occurrence wins, and a flag at the very end without a value is ignored. An empty
    // last value, as in "--data-dir=", cancels an earlier one too.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == flag && i + 1 < arguments.size())
            found = arguments[++i];
        else if (a.startsWith(prefix))
            found = a.mid(prefix.size());
    }
    if (found && found->isEmpty()) return std::nullopt;
    if (found) return QDir::cleanPath(QDir(*found).absolutePath());
    return std::nullopt;
}

QStringList fileArguments(const QStringList& arguments) {
    QStringList files;
    // Counting starts at 0, so the list must come without the program's name, which would be taken
    // for a file.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--data-dir")) {
            // Skips the flag's value: "--data-dir /d a.m3u" yields only a.m3u. The form with "="
            // is a single argument and falls to the '-' test below.
            ++i;
            continue;
        }
        if (a.startsWith(u'-') || a.isEmpty()) continue;
        // A desktop may hand over file:// addresses; those stay as they are.
        files.append(a.contains(QLatin1String("://")) ? a : QDir::cleanPath(QDir(a).absolutePath()));
    }
    return files;
}

void setDataDirOverride(const std::optional<QString>& directory) {
    const QMutexLocker lock(&overrideMutex);
    overrideDir = directory;
}

std::optional<QString> dataDirOverride() {
    const QMutexLocker lock(&overrideMutex);
    return overrideDir;
}

QString dataDir() {
    if (auto d = dataDirOverride()) return *d;
    return defaultDataDir();
}

} // namespace velmor
