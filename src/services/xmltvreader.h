// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

namespace velmor {

// One <programme> as read: views valid only during the sink's call. Texts are UTF-8 (malformed
// bytes replaced), cut to the field limits, entities and CDATA resolved.
struct XmltvProgramme {
    QByteArrayView channel;
    qint64 start = 0;            // Unix seconds, UTC
    std::optional<qint64> stop;  // absent when the file gives none
    QByteArrayView title, subTitle, description, episode, icon, rating;
    // up to eight, each once, joined by U+001F
    QByteArrayView categories;
};

// One <channel>: its id and display names.
struct XmltvChannel {
    QByteArrayView id;
    QByteArrayList displayNames;
    QByteArrayView icon;
};

// What the reader hands its results to (the reader's thread).
class XmltvSink {
public:
    virtual ~XmltvSink() = default;
    virtual void channel(const XmltvChannel& channel) = 0;
    virtual void programme(const XmltvProgramme& programme) = 0;
};

// A streaming XMLTV reader over expat: bytes go in as they come (plain, or gzip recognised by its
// first bytes), results come out through the sink, and nothing of the file is held beyond the
// element being read. Any thread; one reader per file.
//
// Hostile input: a malformed file keeps what was read before the fault; bytes that are not UTF-8
// read as U+FFFD; texts are cut to the field limits while they are read; a compressed file that
// would inflate beyond maxBytes (or more than maxRatio times its size) ends with a sentence for the
// user, as does a file over maxBytes. Those end with XtreamException.
struct XmltvLimits {
    qint64 maxBytes = qint64(1) << 30; // of XML, after inflating
    qint64 maxRatio = 200;             // XML bytes per compressed byte, beyond the first MiB
};

class XmltvReader {
public:
    using Limits = XmltvLimits;

    explicit XmltvReader(XmltvSink& sink, Limits limits = Limits{});
    ~XmltvReader();
    XmltvReader(const XmltvReader&) = delete;
    XmltvReader& operator=(const XmltvReader&) = delete;

    void feed(QByteArrayView bytes);
    // The end of the input; throws XtreamException when it did not hold a guide at all.
    void finish();

    // A whole file (plain or gzip). Throws XtreamException (missing file, limits, not a guide).
    static void readFile(const QString& path, XmltvSink& sink, Limits limits = Limits{});

    // "20270102183000 +0300" → Unix seconds, UTC. Digits: YYYYMMDD[hh[mm[ss]]]; the offset (±hhmm,
    // or "Z") is optional and absent means UTC. Nothing for a time that does not read.
    static std::optional<qint64> parseTime(QByteArrayView text);

    // The sentences the reader ends with.
    static QString tooLargeMessage();
    static QString notGuideMessage();

    qint64 xmlBytes() const;
    qint64 programmes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velmor
