// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "programme.h"
#include "xmltvreader.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmor {

// A playlist's stored programme guide: one file of our own, read where a query asks (positioned
// reads, no mapping), so that the guide costs the program its channel table and nothing more; the
// rest stays in the system's file cache. Programmes are kept per guide channel in start order, without
// overlaps, as fixed-size records; their texts lie beside them. Immutable once open: any thread.
//
// Layout (little-endian): a 64-byte header (magic, fetch time, table places and counts, the first
// start and last stop), the texts, the channel table (24 bytes each: id and folded names as places
// in the texts, first programme, programme count), the programme table (24 bytes each: start,
// length, place and size of its texts).
class GuideFile {
public:
    static constexpr char magic[8] = {'V', 'L', 'M', 'G', 'U', 'I', 'D', '1'};

    // Nothing when the file is missing, not ours or damaged (then it is as if never stored).
    static std::shared_ptr<const GuideFile> open(const QString& path);

    qint64 fetchedAt() const { return fetchedAt_; }
    // Which addresses it was read from (sourcesKey of them), so that a changed address reads again.
    quint32 sources() const { return sources_; }
    static quint32 sourcesKey(const QStringList& urls);
    qint64 firstStart() const { return firstStart_; }
    qint64 lastStop() const { return lastStop_; }
    int channelCount() const { return int(channelCount_); }
    qint64 programmeCount() const { return programmeCount_; }
    qint64 fileSize() const { return size_; }

    // A guide channel by its id, or by a channel name's search key (foldForSearch of the clean
    // name); -1 when none. Only channels with programmes are found by name.
    int channelById(QByteArrayView id) const;
    int channelByKey(QByteArrayView key) const;
    QByteArray channelId(int channel) const;
    int programmesOf(int channel) const;
    // The first start and the last stop of a channel's programmes (0, 0 when it has none).
    std::pair<qint64, qint64> span(int channel) const;

    // The programmes of a channel that overlap [from, to), in order.
    QList<Programme> programmes(int channel, qint64 from, qint64 to) const;
    // The programme on at t, if any.
    std::optional<Programme> at(int channel, qint64 t) const;
    // Up to n programmes from the one on at t (or the next to begin after t).
    QList<Programme> from(int channel, qint64 t, int n) const;

    ~GuideFile();

    // The on-disk records (shared with the writer).
    struct Record;
    struct ChannelRecord;

private:
    GuideFile() = default;
    bool readAt(quint64 at, void* into, quint64 size) const;
    bool record(int channel, qsizetype i, Record& out) const;
    // index of the first record of the channel whose stop is after t
    qsizetype firstEndingAfter(int channel, qint64 t) const;
    template <class F> void walk(int channel, qsizetype i, F f) const;
    Programme decode(const Record& r) const;

    mutable QFile file_;
#ifndef Q_OS_UNIX
    mutable std::mutex readLock_;
#endif
    std::vector<ChannelRecord> channels_;
    qint64 size_ = 0;
    qint64 fetchedAt_ = 0, firstStart_ = 0, lastStop_ = 0;
    quint32 sources_ = 0;
    quint64 channelsAt_ = 0, programmesAt_ = 0, programmeCount_ = 0;
    quint32 channelCount_ = 0;
    QHash<QByteArray, int> byId_, byKey_;
};

// Writes a guide file from what the XMLTV reader gives: texts go to disk as they come, the
// programme records are sorted at the end, and the file appears under its name at commit (written
// beside it first, then renamed), so a reader never sees half a guide. One thread.
//
// Rules: programmes sorted by start per channel; of two with the same start the later-listed one
// stays; one that begins before the previous one ends cuts that one short; a missing stop becomes
// the next programme's start (the channel's last one without a stop is dropped); programmes that
// ended more than keepBackDays before `now` are pruned.
class GuideWriter : public XmltvSink {
public:
    static constexpr int keepBackDays = 8;

    GuideWriter(QString path, qint64 now, int keepBack = keepBackDays);
    ~GuideWriter() override;

    void channel(const XmltvChannel& channel) override;
    void programme(const XmltvProgramme& programme) override;
    // Throws StorageError-like XtreamException when the disk refuses.
    void commit(qint64 fetchedAt, quint32 sources = 0);

    qint64 programmesRead() const { return qint64(records_.size()); }
    // Room for about this many programmes, when the caller knows the size of what comes.
    void expect(qint64 programmes) { records_.reserve(size_t(std::max<qint64>(0, programmes))); }

private:
    struct Pending {
        qint64 start;
        qint64 stop; // -1: none given
        quint64 textAt;
        quint32 textSize;
        quint32 channel;
    };
    quint32 channelIndex(QByteArrayView id);
    quint64 put(QByteArrayView bytes);
    void flush();

    QString path_;
    QFile out_;
    qint64 now_;
    int keepBack_;
    QByteArray buffer_;
    quint64 written_ = 0; // bytes of texts so far (buffered included), from the file's start
    QHash<QByteArray, quint32> channelIds_;
    struct ChannelInfo {
        QByteArray id;
        QByteArray keys; // folded names, joined by U+001F
    };
    std::vector<ChannelInfo> channels_;
    quint32 lastChannel_ = 0;
    std::vector<Pending> records_;
    QByteArray scratch_;
};

} // namespace velmor
