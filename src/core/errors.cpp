// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"

#include "format.h"

namespace velmor {

namespace {
// Words failures as Turkish sentences for the user. friendlyError tests the error's dynamic type,
// transport errors first, and gives the caller's fallback when nothing matches. Backend and
// provider errors bring their own message; the one for an expired list is composed here while the
// exception is constructed, with the expiry date in local time when it is known. The exception_ptr
// overload rethrows what it holds to reach the same chain of tests.
QString expiredMessage(const std::optional<QDateTime>& expiresAt) {
    if (!expiresAt)
        return QStringLiteral(
            "Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste "
            "sağlayıcınla görüş.");
    const QString date = expiresAt->toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral(
               "Liste hesabının süresi %1 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş.")
        .arg(date);
}

// Texts that platforms and HTTP stacks use for socket failures and failed look-ups.
bool reportsSocketFailure(const char* what) {
    // The text is lower-cased before the search, so a marker must be written in lower case to
    // match.
    const QString text = QString::fromUtf8(what).toLower();
    for (const char* marker :
         {"socketexception", "socket error", "failed host lookup", "host not found", "connection refused",
          "connection reset", "connection closed", "network is unreachable", "name or service not known"})
        if (text.contains(QLatin1String(marker))) return true;
    return false;
}
} // namespace

// The base is initialised before the member, so the message is composed from expiresAt before it
// is moved away.
ListExpiredException::ListExpiredException(std::optional<QDateTime> expiresAt)
    : XtreamException(expiredMessage(expiresAt))
    , expiresAt_(std::move(expiresAt)) {}

QString keyringFailureMessage() {
    return QStringLiteral(
        "Cihazın güvenli deposu açılamadı: anahtarlık yanıt vermiyor. Anahtarlığın kilidini açıp tekrar dene.");
}

QString storageFailureMessage(const QString& folder) {
    return QStringLiteral("Cihazın verileri kaydedilemedi: %1 klasörüne yazılamıyor. Klasörün yazılabilir "
                          "olduğunu ve diskte yer kaldığını kontrol edip tekrar dene.")
        .arg(folder);
}

QString friendlyError(const std::exception& error, const QString& fallback) {
    if (dynamic_cast<const TimeoutError*>(&error))
        return QStringLiteral("Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene.");
    // The text test applies to exceptions of other types too. As it runs before the branches
    // below, an ApiException whose text holds "connection refused" gets this sentence instead of
    // its own message.
    if (dynamic_cast<const NetworkError*>(&error) || reportsSocketFailure(error.what()))
        return QStringLiteral("Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et.");
    if (dynamic_cast<const TlsError*>(&error))
        return QStringLiteral("Güvenli bağlantı kurulamadı (sertifika hatası).");
    // Rounds up to whole decimal megabytes: 25000001 bytes read as 26 MB.
    if (const auto* large = dynamic_cast<const TooLargeError*>(&error))
        return QStringLiteral("Liste çok büyük (%1 MB)").arg((large->bytes() + 999999) / 1000000);
    if (dynamic_cast<const FormatError*>(&error))
        return QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi.");
    if (const auto* api = dynamic_cast<const ApiException*>(&error)) return api->message();
    if (const auto* storage = dynamic_cast<const StorageError*>(&error)) {
        if (storage->kind() == StorageError::Kind::keyring) return keyringFailureMessage();
        if (storage->kind() == StorageError::Kind::folder) return storageFailureMessage(storage->folder());
        return fallback;
    }
    if (const auto* x = dynamic_cast<const XtreamException*>(&error)) return x->message();
    return fallback;
}

QString friendlyError(const std::exception_ptr& error, const QString& fallback) {
    // std::rethrow_exception requires a non-null pointer, so null is answered first.
    if (!error) return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return friendlyError(e, fallback);
    } catch (...) {
        // A thrown value not derived from std::exception has no what() to examine.
        return fallback;
    }
}

} // namespace velmor
