// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlisttext.h"

#include "appconfig.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace velmor::ui {

QString PlaylistText::tileSubtitle(bool xtream, const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // An address that strict parsing rejects counts as having no host, so the subtitle then ends
    // with the separator.
    const QString host = parsed.isValid() ? parsed.host() : QString();
    return (xtream ? QStringLiteral("Xtream") : QStringLiteral("M3U")) + QStringLiteral(" · ") + host;
}

QString PlaylistText::fileSubtitle(const QString& path) {
    const QFileInfo file(path);
    return QStringLiteral("Dosya · ") + file.fileName() + QStringLiteral(" · ") +
           QDir::toNativeSeparators(file.absolutePath());
}

QString PlaylistText::activationLink(const QString& deviceCode) {
    return AppConfig::activationLink(deviceCode);
}

QString PlaylistText::linkLabel(const QString& link) {
    QString text = link;
    const qsizetype query = text.indexOf(u'?');
    if (query >= 0) text.truncate(query);
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")})
        if (text.startsWith(scheme, Qt::CaseInsensitive)) return text.mid(scheme.size());
    return text;
}

QString PlaylistText::valueOrDash(const QString& value) {
    // Text made of spaces counts as missing, while other text is returned as it is, without
    // trimming.
    return value.trimmed().isEmpty() ? QStringLiteral("—") : value;
}

void PlaylistText::copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace velmor::ui
