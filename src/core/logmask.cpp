// SPDX-License-Identifier: GPL-3.0-or-later
#include "logmask.h"

#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace velmor {

namespace {

QReadWriteLock gLock;
QList<QString> gSecrets; // longest first, so that one that contains another goes first
QtMessageHandler gPrevious = nullptr;

// The query keys whose values are credentials.
const QRegularExpression& secretKey() {
    static const QRegularExpression re(QStringLiteral("^(u|p|user(name)?|pass(word)?|pwd|token|key|auth|sig)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& addressPattern() {
    static const QRegularExpression re(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s'\"<>]+"));
    return re;
}

// What separates the parts of an address: path segments, user info, host and port, query items.
bool isSeparator(QChar c) {
    return c == u'/' || c == u':' || c == u'@' || c == u'?' || c == u'&' || c == u'=' || c == u'#' ||
           c == u';' || c == u',';
}

void add(QSet<QString>& to, const QString& secret) {
    if (secret.isEmpty()) return;
    to.insert(secret);
    // As it appears in an address: percent-encoded, and with QUrl's own choice of what to encode.
    to.insert(QString::fromLatin1(QUrl::toPercentEncoding(secret)));
    to.insert(QString::fromLatin1(QUrl::toPercentEncoding(secret, "!$&'()*+,;=:@")));
}

void store(const QSet<QString>& found) {
    if (found.isEmpty()) return;
    QWriteLocker locker(&gLock);
    for (const QString& s : found)
        if (!gSecrets.contains(s)) gSecrets.push_back(s);
    std::stable_sort(gSecrets.begin(), gSecrets.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QSet<QString> secretsOfAddress(const QString& url) {
    QSet<QString> found;
    const QUrl u(url);
    if (!u.isValid()) return found;
    add(found, u.userName(QUrl::FullyDecoded));
    add(found, u.password(QUrl::FullyDecoded));
    const QUrlQuery q(u);
    for (const auto& [key, value] : q.queryItems(QUrl::FullyDecoded))
        if (secretKey().match(key).hasMatch()) add(found, value);
    return found;
}

// One address: every whole part equal to a secret becomes "***"; the user info goes whole.
QString maskAddress(QString address, const QList<QString>& secrets) {
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://")) + 3;
    // The user info, known or not: "scheme://USER:PASS@host".
    qsizetype authorityEnd = schemeEnd;
    while (authorityEnd < address.size() && !QStringView(u"/?#").contains(address[authorityEnd]))
        ++authorityEnd;
    const qsizetype at = QStringView(address).first(authorityEnd).lastIndexOf(u'@');
    if (at >= schemeEnd) address.replace(schemeEnd, at - schemeEnd, QStringLiteral("***"));
    for (const QString& secret : secrets) {
        qsizetype from = schemeEnd;
        while ((from = address.indexOf(secret, from)) >= 0) {
            const qsizetype end = from + secret.size();
            const bool starts = from == schemeEnd || isSeparator(address[from - 1]);
            const bool ends = end == address.size() || isSeparator(address[end]);
            if (starts && ends) {
                address.replace(from, secret.size(), QStringLiteral("***"));
                from += 3;
            } else {
                from = end;
            }
        }
    }
    return address;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QtMessageHandler previous = gPrevious;
    if (previous) previous(type, context, LogMask::apply(message));
}

} // namespace

void LogMask::remember(const PlaylistSource& source) {
    QSet<QString> found = secretsOfAddress(source.url);
    if (source.username) add(found, *source.username);
    if (source.password) add(found, *source.password);
    if (source.epgUrl) found.unite(secretsOfAddress(*source.epgUrl));
    store(found);
}

void LogMask::remember(const QList<PlaylistSource>& sources) {
    for (const PlaylistSource& s : sources)
        remember(s);
}

void LogMask::rememberAccount(const QString& user, const QString& password) {
    QSet<QString> found;
    add(found, user);
    add(found, password);
    store(found);
}

void LogMask::rememberAddress(const QString& url) {
    store(secretsOfAddress(url));
}

void LogMask::forgetAll() {
    QWriteLocker locker(&gLock);
    gSecrets.clear();
}

QString LogMask::apply(const QString& text) {
    if (!text.contains(QStringLiteral("://"))) return text;
    QList<QString> secrets;
    {
        QReadLocker locker(&gLock);
        secrets = gSecrets;
    }
    QString out;
    qsizetype done = 0;
    for (auto it = addressPattern().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Punctuation after an address belongs to the sentence around it.
        qsizetype end = m.capturedEnd();
        while (end > m.capturedStart() && QStringView(u".,;:!)]}").contains(text[end - 1]))
            --end;
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += maskAddress(text.mid(m.capturedStart(), end - m.capturedStart()), secrets);
        done = end;
    }
    out += QStringView(text).mid(done);
    return out;
}

void LogMask::install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    gPrevious = qInstallMessageHandler(handler);
}

} // namespace velmor
