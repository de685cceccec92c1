// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// Texts of the playlists screens that depend on data: tile subtitles, the activation link and its
// short form, the device card's labels.
class PlaylistText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // "Xtream · host" or "M3U · host"; nothing after the separator when the URL has no host.
    Q_INVOKABLE static QString tileSubtitle(bool xtream, const QString& url);
    // A list file: "Dosya · name · folder".
    Q_INVOKABLE static QString fileSubtitle(const QString& path);
    // The backend's page for adding playlists to this device, with the code as a query component.
    Q_INVOKABLE static QString activationLink(const QString& deviceCode);
    // The link as shown under the QR code: without scheme and without the query.
    Q_INVOKABLE static QString linkLabel(const QString& link);
    // "—" for a missing code or key.
    Q_INVOKABLE static QString valueOrDash(const QString& value);
    Q_INVOKABLE static void copyToClipboard(const QString& text);
    Q_INVOKABLE static QString copied(const QString& label) { return label + QStringLiteral(" kopyalandı"); }
};

} // namespace velmor::ui
