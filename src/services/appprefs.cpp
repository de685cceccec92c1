// SPDX-License-Identifier: GPL-3.0-or-later
#include "appprefs.h"

#include "storageerror.h"

#include <QCryptographicHash>

namespace velmor {

namespace {
// Reads and writes the application's preferences under fixed keys in a shared PrefsStore, keeping
// no copy of its own. Getters fall back to a default when there is no store or no value, while
// setters go through writable(), which throws StorageError without a store. The PIN is hashed on
// its way in, and checkPin() hashes the candidate the same way and compares the texts. The keys
// name the stored values, so renaming one leaves earlier values unread.
const QString audioLangKey = QStringLiteral("audioLang");
const QString subtitleLangKey = QStringLiteral("subtitleLang");
const QString liveSortKey = QStringLiteral("liveSort");
const QString vodSortKey = QStringLiteral("vodSort");
const QString pinKey = QStringLiteral("parentalPin");
const QString fastZapKey = QStringLiteral("fastZap");
} // namespace

AppPrefs::AppPrefs(std::shared_ptr<PrefsStore> store)
    : store_(std::move(store)) {}

QCoro::Task<AppPrefs> AppPrefs::load() {
    co_return AppPrefs(PrefsStore::shared());
}

QCoro::Task<AppPrefs> AppPrefs::load(std::shared_ptr<PrefsStore> store) {
    co_return AppPrefs(std::move(store));
}

QString AppPrefs::textOr(const QString& key, const QString& fallback) const {
    if (!store_) return fallback;
    // The fallback replaces only an absent value; an empty text that was stored comes back empty.
    return store_->text(key).value_or(fallback);
}

PrefsStore& AppPrefs::writable() const {
    if (!store_) throw StorageError(QStringLiteral("preferences are not loaded"));
    return *store_;
}

QString AppPrefs::audioLang() const {
    return textOr(audioLangKey, QStringLiteral("auto"));
}

QString AppPrefs::subtitleLang() const {
    return textOr(subtitleLangKey, QStringLiteral("auto"));
}

QString AppPrefs::liveSort() const {
    return textOr(liveSortKey, QStringLiteral("default"));
}

QString AppPrefs::vodSort() const {
    return textOr(vodSortKey, QStringLiteral("default"));
}

// The setters do their work before their first suspension, so a caller that does not wait still
// has the value stored when the call returns.
bool AppPrefs::fastZap() const {
    return store_ && store_->flag(fastZapKey);
}

// An exception from writable() is kept in the returned task, as in the other setters, so only a
// caller that awaits the task sees it.
QCoro::Task<void> AppPrefs::setFastZap(bool on) {
    writable().setFlag(fastZapKey, on);
    co_return;
}

QCoro::Task<void> AppPrefs::setAudioLang(QString value) {
    writable().setText(audioLangKey, value);
    co_return;
}

QCoro::Task<void> AppPrefs::setSubtitleLang(QString value) {
    writable().setText(subtitleLangKey, value);
    co_return;
}

QCoro::Task<void> AppPrefs::setLiveSort(QString value) {
    writable().setText(liveSortKey, value);
    co_return;
}

QCoro::Task<void> AppPrefs::setVodSort(QString value) {
    writable().setText(vodSortKey, value);
    co_return;
}

bool AppPrefs::hasPin() const {
    return store_ && store_->contains(pinKey);
}

QCoro::Task<void> AppPrefs::setPin(std::optional<QString> pin) {
    // Only an absent value removes the PIN. An empty string counts as a PIN, and its hash is
    // stored.
    if (pin)
        writable().setText(pinKey, hash(*pin));
    else
        writable().remove(pinKey);
    co_return;
}

bool AppPrefs::checkPin(const QString& pin) const {
    if (!store_) return false;
    const std::optional<QString> stored = store_->text(pinKey);
    return stored && *stored == hash(pin);
}

QString AppPrefs::hash(const QString& pin) {
    // setPin() and checkPin() both depend on this exact prefix and on UTF-8; changing either makes
    // a PIN that is already stored stop matching.
    const QByteArray salted = QByteArrayLiteral("wodrex-tag:") + pin.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toBase64());
}

} // namespace velmor
