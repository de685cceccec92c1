// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "requestheaders.h"

#include <QUrl>
#include <memory>

namespace velmor {

// The request headers of the list now loaded, for the pictures (logos) it serves from its streams'
// hosts: a provider that refuses a stream without its headers often refuses the logos beside it too.
// Process-wide; any thread (the picture loaders ask from their own). The lookup is built at the first
// question after a new catalog, from the channels that carry headers only.
class PictureHeaders {
public:
    static void setCatalog(std::shared_ptr<const ChannelCatalog> catalog);
    // Empty when the list gives no headers for the picture's host.
    static RequestHeaders::Fields forPicture(const QUrl& picture);
    // The host of an address ("http://u@h:81/x" → "h"), lower-case; empty when there is none.
    static QString hostOf(QByteArrayView address);
};

} // namespace velmor
