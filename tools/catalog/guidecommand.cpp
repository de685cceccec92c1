// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidecommand.h"

#include "errors.h"
#include "guide.h"
#include "guideloader.h"
#include "jsonline.h"
#include "m3uparser.h"
#include "xtreamcommand.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <cstdio>

using namespace velmor;

namespace {

// Writes by length, so the bytes go out as they are, including any zeros.
void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// What the guide holds and, with a list, how the list's channels find their guide channels.
void report(const std::shared_ptr<const GuideFile>& file, std::optional<qint64> xmlBytes, double readMs,
            const std::shared_ptr<const ChannelCatalog>& catalog) {
    JsonLine g;
    // Bytes / 1000 / milliseconds equals megabytes per second: 50,000,000 bytes in 400 ms give
    // 125. Without a size, or with a time of zero, there is no speed, which also avoids dividing
    // by zero.
    g.add("kind", "guide")
        .add("bytes", xmlBytes)
        .add("channels", qint64(file->channelCount()))
        .add("programmes", file->programmeCount())
        .add("firstStart", file->firstStart())
        .add("lastStop", file->lastStop())
        .add("storedBytes", file->fileSize())
        .add("ms", qint64(readMs))
        .add("mbPerSecond", xmlBytes && readMs > 0 ? std::optional<qint64>(qint64(double(*xmlBytes) / 1e3 / readMs))
                                                  : std::nullopt);
    write(g.line());
    if (!catalog) return;
    QElapsedTimer t;
    t.start();
    const auto guide = Guide::make(file, catalog);
    const double matchMs = t.nsecsElapsed() / 1e6;
    QByteArray unmatched;
    qsizetype withId = 0, shown = 0;
    for (const Ptr<Channel>& c : catalog->items) {
        // Adds 0 or 1 and stands before the limit of 50, so it counts every channel in the list.
        withId += !c->epgId().isEmpty();
        // At most 50 channels are listed, while the count in the match line comes from the totals:
        // with 300 unmatched it says 300 and 50 lines follow.
        if (!guide->has(*c) && shown < 50) {
            ++shown;
            JsonLine u;
            u.add("kind", "unmatched").add("id", c->id()).add("name", c->name()).addUtf8("epgId", c->epgId());
            unmatched += u.line();
        }
    }
    JsonLine m;
    m.add("kind", "match")
        .add("channels", qint64(catalog->items.size()))
        .add("withGuideId", qint64(withId))
        .add("matched", qint64(guide->matched()))
        .add("byName", qint64(guide->matchedByName()))
        .add("unmatched", qint64(catalog->items.size() - guide->matched()))
        .add("ms", matchMs);
    // The unmatched lines were collected first but are held back so that the summary precedes
    // them.
    write(m.line() + unmatched);
}

} // namespace

int runGuideCommand(const QStringList& arguments) {
    QStringList args = arguments;
    // Takes an option's value and removes both words from args, so what remains should be the
    // source alone. A name without a value, or a repeated option, stays behind: "guide.xml --m3u"
    // leaves two words and ends in the usage text.
    const auto option = [&](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        if (at < 0 || at + 1 >= args.size()) return QString();
        const QString v = args[at + 1];
        args.remove(at, 2);
        return v;
    };
    const QString m3u = option("--m3u"), storeAt = option("--store");
    if (args.size() != 1) {
        std::fputs("usage: velmor-catalog guide FILE|http(s)://ADDRESS [--m3u LIST] [--store PATH]\n", stderr);
        return 2;
    }
    // Stays null without --m3u, and report then stops after the guide line.
    std::shared_ptr<const ChannelCatalog> catalog;
    if (!m3u.isEmpty()) {
        QFile f(m3u);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "velmor-catalog: cannot read %s\n", qPrintable(m3u));
            return 2;
        }
        catalog = std::make_shared<const ChannelCatalog>(M3uParser::parseConsuming(f.readAll()));
    }
    // Deleted with its contents when this function returns, so without --store the guide lasts
    // just long enough to be reported.
    QTemporaryDir dir;
    const QString path = storeAt.isEmpty() ? dir.filePath(QStringLiteral("guide.vguide")) : storeAt;
    const QString source = args[0];
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!isWebAddress(source)) {
        if (!QFileInfo::exists(source)) {
            std::fprintf(stderr, "velmor-catalog: cannot read %s\n", qPrintable(source));
            return 2;
        }
        try {
            QElapsedTimer t;
            t.start();
            // The time covers reading and storing, not the opening that follows. The report is
            // made from the stored file, so it shows what was really written.
            GuideLoader::store({source}, path, now);
            const double ms = t.nsecsElapsed() / 1e6;
            const auto file = GuideFile::open(path);
            // A null file becomes an exception here, so it takes the same way out as a failed
            // store: a message and exit code 1.
            if (!file) throw XtreamException(XmltvReader::notGuideMessage());
            report(file, QFileInfo(source).size(), ms, catalog);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(friendlyError(e, QStringLiteral("Rehber okunamadı"))));
            return 1;
        }
        std::fflush(stdout);
        return 0;
    }
    QNetworkAccessManager http;
    // The loader works in the target's own folder; absolutePath makes this hold for a relative
    // --store path too.
    const QString folder = QFileInfo(path).absolutePath();
    return runOnLoop([&]() -> QCoro::Task<void> {
        // The inner lambda captures nothing and takes its values as parameters, because a
        // coroutine copies parameters into its frame but not captures. Captures would die with
        // this temporary lambda while the task is still suspended.
        return [](QNetworkAccessManager* http, QString folder, QString url, QString path, qint64 now,
                  std::shared_ptr<const ChannelCatalog> catalog) -> QCoro::Task<void> {
            const GuideLoader loader(http, folder);
            QElapsedTimer t;
            t.start();
            auto refreshing = loader.refresh(0, {url}, now);
            std::shared_ptr<const GuideFile> file = co_await refreshing;
            const double ms = t.nsecsElapsed() / 1e6;
            if (!file) throw XtreamException(XmltvReader::notGuideMessage());
            // The old target is removed first because QFile::rename does not overwrite. When both
            // paths are the same this must be skipped, or the guide just fetched would be deleted.
            if (loader.pathOf(0) != path) {
                QFile::remove(path);
                QFile::rename(loader.pathOf(0), path);
            }
            // No XML size is passed for a download, so the report works out no speed.
            report(file, std::nullopt, ms, catalog); // downloading included
        }(&http, folder, source, path, now, catalog);
    });
}
