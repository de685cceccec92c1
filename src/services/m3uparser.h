// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace velmor {

// Extended M3U text to a live catalog. Total: any input gives a catalog, in one pass.
class M3uParser {
public:
    static ChannelCatalog parse(const QString& text);
    // The same over the downloaded bytes; malformed UTF-8 reads as U+FFFD, as a decode first would.
    static ChannelCatalog parseUtf8(QByteArrayView utf8);
    // The same over bytes it may consume: their pages go back to the system behind the cursor, so a
    // large list does not hold its text and its records at once.
    static ChannelCatalog parseConsuming(QByteArray utf8);
    // The bytes after any leading white space (the parser's own reading of it, U+FEFF included).
    static QByteArrayView withoutLeadingSpace(QByteArrayView utf8);
    static qsizetype lastCommaOutsideQuotes(QStringView line);
    static qsizetype lastCommaOutsideQuotes(QByteArrayView line);

    // Lists are read in windows of about this many bytes, in parallel; each window begins where an
    // entry does, so that nothing of the parser's state crosses from one window into the next.
    static constexpr qsizetype windowBytes = 4 * 1024 * 1024;

private:
    friend class M3uStream;
    struct Window;
    static ChannelCatalog read(QByteArrayView utf8, bool release);
    static void readWindow(QByteArrayView text, bool release, Window& out);
    // The windows' records numbered in text order and their categories joined: the catalog.
    static ChannelCatalog merge(std::vector<Window>& windows);
};

// A list read while it arrives: each window of whole entries is parsed on a pool as soon as it is in,
// and its text freed, so that a large list is never held whole. feed() from one thread; finish() once,
// after the last piece, on any thread (it waits for the windows: not the UI thread for large lists).
class M3uStream {
public:
    M3uStream();
    ~M3uStream();
    M3uStream(const M3uStream&) = delete;
    M3uStream& operator=(const M3uStream&) = delete;

    void feed(QByteArrayView piece);
    // The catalog of everything fed, as M3uParser::parseUtf8 would read it.
    ChannelCatalog finish();
    // What the text looked like (known once finish() has run): whether it began with "#EXTM3U" after
    // any leading white space, and whether "#EXTINF" occurs in it.
    bool startsM3u() const { return startsM3u_; }
    bool hasEntries() const { return hasEntries_; }

private:
    struct Shared;
    void note(QByteArrayView text);
    void dispatch(QByteArray text);

    std::shared_ptr<Shared> shared_;
    QByteArray pending_;
    qsizetype boundary_ = -1; // the last entry start in pending_
    qsizetype searched_ = 0;
    bool sawFirst_ = false;
    bool startsM3u_ = false;
    bool hasEntries_ = false;
};

} // namespace velmor
