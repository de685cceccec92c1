// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureheaders.h"

#include "channel.h"
#include "streamaddress.h"

#include <QHash>
#include <mutex>

namespace velmor {

namespace {
// Finds the request headers for a picture by matching its host against the hosts in the catalog's
// channel addresses. setCatalog only stores a weak pointer and drops the old table; the next
// forPicture builds the new one. Both hold the one registry lock while they work, and build relies
// on its caller holding it.
struct Registry {
    std::mutex lock;
    // Not an owner: the catalog's last owner decides where it is freed.
    std::weak_ptr<const ChannelCatalog> catalog;
    bool built = false;
    QHash<QString, QByteArray> byHost; // encoded fields, the first channel's of each host
};
Registry& registry() {
    static Registry r;
    return r;
}

void build(Registry& r) {
    // Set before the catalog is checked, so one that has already gone leaves an empty table until
    // the next setCatalog instead of a new attempt per picture.
    r.built = true;
    r.byHost.clear();
    const std::shared_ptr<const ChannelCatalog> catalog = r.catalog.lock();
    if (!catalog) return;
    const QByteArray& listWide = catalog->requestHeaders;
    const RequestHeaders::Fields base = RequestHeaders::decode(listWide);
    for (const Ptr<Channel>& c : catalog->items) {
        const QByteArrayView url = c->urlUtf8();
        const bool suffix = url.contains('|');
        if (listWide.isEmpty() && c->requestHeaders().isEmpty() && !suffix) continue;
        const QString host = PictureHeaders::hostOf(url);
        if (host.isEmpty() || r.byHost.contains(host)) continue;
        RequestHeaders::Fields fields = RequestHeaders::merged(base, RequestHeaders::decode(c->requestHeaders()));
        if (suffix) fields = RequestHeaders::merged(std::move(fields), StreamAddress::split(c->url()).headers);
        // A channel whose merged fields are empty claims no host, so a later channel of that host
        // can still fill it.
        if (!fields.isEmpty()) r.byHost.insert(host, RequestHeaders::encode(fields));
    }
}
} // namespace

QString PictureHeaders::hostOf(QByteArrayView address) {
    const qsizetype sep = address.indexOf("://");
    if (sep <= 0) return {};
    QByteArrayView rest = address.sliced(sep + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#' && rest[end] != '|')
        ++end;
    rest = rest.first(end);
    // Must come before the port is cut: in "u:p@h:81" the first colon belongs to the user info,
    // and cutting there would leave "u".
    if (const qsizetype at = rest.lastIndexOf('@'); at >= 0) rest = rest.sliced(at + 1);
    // An IPv6 literal has colons of its own: "[::1]:81" gives "::1", the form without brackets
    // that QUrl::host() returns too.
    if (rest.startsWith('[')) {
        const qsizetype close = rest.indexOf(']');
        return close < 0 ? QString() : QString::fromUtf8(rest.sliced(1, close - 1)).toLower();
    }
    if (const qsizetype colon = rest.indexOf(':'); colon >= 0) rest = rest.first(colon);
    return QString::fromUtf8(rest).toLower();
}

void PictureHeaders::setCatalog(std::shared_ptr<const ChannelCatalog> catalog) {
    Registry& r = registry();
    const std::lock_guard g(r.lock);
    r.catalog = catalog;
    r.built = false;
    r.byHost.clear();
}

RequestHeaders::Fields PictureHeaders::forPicture(const QUrl& picture) {
    Registry& r = registry();
    const std::lock_guard g(r.lock);
    if (!r.built) build(r);
    const auto it = r.byHost.constFind(picture.host().toLower());
    return it == r.byHost.cend() ? RequestHeaders::Fields{} : RequestHeaders::decode(*it);
}

} // namespace velmor
