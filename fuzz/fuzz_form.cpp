// SPDX-License-Identifier: GPL-3.0-or-later
// The activation page's form and cookie reading on any bytes: the first line is a Cookie header,
// the rest a form body. No crash; a cookie is either refused or has the service's own shape; every
// field read back out of a form encoded from the parsed fields is the same; device codes come out
// normalised.
#include "form.h"
#include "store.h"

#include <QUrl>
#include <cstdint>

using namespace velmor::backend;

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray cookieHeader = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);

    const QByteArray cookie = sessionCookie({{"cookie", cookieHeader}}, "velmor_csrf");
    check(cookie.isEmpty() || (cookie.size() == 43 && cookieHeader.contains(cookie)));

    const QUrlQuery form = parseForm(body);
    QByteArray again;
    const auto items = form.queryItems(QUrl::FullyDecoded);
    for (const auto& [k, v] : items) {
        if (!again.isEmpty()) again += '&';
        again += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    const QUrlQuery reread = parseForm(again);
    const auto rereadItems = reread.queryItems(QUrl::FullyDecoded);
    check(rereadItems.size() == items.size());
    for (qsizetype i = 0; i < items.size() && i < rereadItems.size(); ++i)
        check(items[i] == rereadItems[i]);
    for (const char* field :
         {"code", "key", "csrf", "grant", "name", "kind", "server", "username", "password", "m3u_url"}) {
        const QString value = formValue(form, QString::fromLatin1(field));
        check(value == formValue(reread, QString::fromLatin1(field)));
    }
    const QString code = normaliseCode(formValue(form, QStringLiteral("code")));
    check(code.size() <= 32 && normaliseCode(code) == code);
    check(!code.contains(u' ') && !code.contains(u'-'));
    return 0;
}
