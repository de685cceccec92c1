// SPDX-License-Identifier: GPL-3.0-or-later
// The XMLTV reader on any bytes (plain or gzip), fed in two pieces cut where the input says: no
// crash, texts well-formed and within their limits, and what it stores reads back in order.
#include "errors.h"
#include "fieldlimits.h"
#include "guidefile.h"
#include "xmltvreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>

using namespace velmor;

namespace {
// Feeds one input through XmltvReader into a GuideWriter, with Checked in between so that each
// channel and programme is tested before it is stored. A failed check traps and ends the process
// at once. When reading or committing throws XtreamException, the input counts as refused and
// nothing is read back. Otherwise the committed file is opened and its channels are checked one by
// one.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Checks every result on its way to the writer.
struct Checked : XmltvSink {
    GuideWriter& writer;
    explicit Checked(GuideWriter& w)
        : writer(w) {}
    void channel(const XmltvChannel& c) override {
        check(!c.id.isEmpty() && c.id.size() <= fieldlimits::name);
        // The limit counts UTF-16 units, so the bytes are decoded before they are measured.
        for (const QByteArray& n : c.displayNames)
            check(n.isValidUtf8() && QString::fromUtf8(n).size() <= fieldlimits::name);
        writer.channel(c);
    }
    void programme(const XmltvProgramme& p) override {
        for (QByteArrayView t : {p.title, p.subTitle, p.description})
            check(t.isValidUtf8() && QString::fromUtf8(t).size() <= fieldlimits::text);
        for (QByteArrayView t : {p.episode, p.rating})
            check(t.isValidUtf8() && QString::fromUtf8(t).size() <= fieldlimits::name);
        check(p.icon.size() <= fieldlimits::address && p.categories.isValidUtf8());
        writer.programme(p);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side off each other's file; within one process
    // the path is reused.
    static const QString path = QDir::tempPath() + QStringLiteral("/velmor-fuzz-guide-%1.vguide")
                                                       .arg(QCoreApplication::applicationPid());
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte sets the cut as a fraction: 128 with 1000 bytes cuts at 500. Dividing by 256
    // keeps it below the size, and empty input must not read data[0].
    const qsizetype cut = size > 0 ? qsizetype(data[0]) * bytes.size() / 256 : 0;
    const qint64 now = 1798848000;
    bool stored = false;
    {
        GuideWriter writer(path, now);
        Checked sink(writer);
        XmltvReader reader(sink, XmltvLimits{.maxBytes = 8 << 20, .maxRatio = 200});
        try {
            reader.feed(bytes.first(cut));
            reader.feed(bytes.sliced(cut));
            reader.finish();
            writer.commit(now);
            stored = true;
        } catch (const XtreamException& e) {
            check(!e.message().isEmpty());
        }
    }
    if (!stored) return 0;
    const auto file = GuideFile::open(path);
    check(file != nullptr);
    for (int c = 0; c < file->channelCount(); ++c) {
        // Quartered limits cover the whole guide, yet the difference of the two still fits in
        // qint64.
        const QList<Programme> all = file->programmes(c, std::numeric_limits<qint64>::min() / 4,
                                                      std::numeric_limits<qint64>::max() / 4);
        check(all.size() == file->programmesOf(c));
        for (qsizetype i = 0; i < all.size(); ++i) {
            check(all[i].stop > all[i].start);
            // Programmes may touch but not overlap.
            if (i) check(all[i].start >= all[i - 1].stop);
            // A start belongs to its own programme: with 100-200 and 200-300, asking at 200 must
            // give the second.
            const auto at = file->at(c, all[i].start);
            check(at && at->start == all[i].start && at->title == all[i].title);
        }
    }
    QFile::remove(path);
    return 0;
}
