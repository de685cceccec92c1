// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "requestheaders.h"

#include <QString>
#include <QStringView>

namespace velmor {

// A stream address as a playlist writes it, taken apart for opening: lists append the request
// headers of a stream after a "|" ("http://h/s.m3u8|User-Agent=Foo%20Bar&Referer=http://site/"),
// a "&"-separated list of percent-encoded fields. The record keeps the written form; this is made
// when the address is opened, and the suffix never reaches the player or a log as it stands.
struct StreamAddress {
    QString address; // without the suffix
    RequestHeaders::Fields headers;
    bool hasSuffix = false;

    // A "|" begins the suffix only where what follows reads as header fields (an empty suffix
    // counts): "…?token=a|b" is an address with a "|" in its query.
    static StreamAddress split(QStringView written);
    // http, https, udp or rtp with a host: what the player opens. Nothing else about the address is
    // judged; the media engine accepts what servers accept.
    static bool isPlayable(QStringView address);
    // The address with only what a request line cannot carry percent-encoded (spaces, control
    // characters, non-ASCII); everything else, a lone "%" included, goes as written.
    static QByteArray forPlayer(QStringView address);
};

} // namespace velmor
