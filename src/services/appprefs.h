// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefsstore.h"

#include <QCoroTask>
#include <memory>

namespace velmor {

// The application-wide preferences: languages, list orders and the parental PIN (as a salted hash).
// Values are read from the store on every access; every setter writes through.
class AppPrefs {
public:
    // Not loaded: defaults, no PIN; setters throw StorageError.
    AppPrefs() = default;
    explicit AppPrefs(std::shared_ptr<PrefsStore> store);

    // The shared preferences store; throws StorageError when it cannot be opened.
    static QCoro::Task<AppPrefs> load();
    static QCoro::Task<AppPrefs> load(std::shared_ptr<PrefsStore> store);

    bool isLoaded() const { return bool(store_); }
    QString audioLang() const;    // "auto"
    QString subtitleLang() const; // "auto"
    QString liveSort() const;     // "default"
    QString vodSort() const;      // "default"
    QCoro::Task<void> setAudioLang(QString value);
    QCoro::Task<void> setSubtitleLang(QString value);
    QCoro::Task<void> setLiveSort(QString value);
    QCoro::Task<void> setVodSort(QString value);
    // "Hızlı kanal değiştirme" for M3U lists: neighbour channels made ready ahead (off by default,
    // since a list's connection limit is unknown).
    bool fastZap() const;
    QCoro::Task<void> setFastZap(bool on);

    bool hasPin() const;
    // Absent removes the PIN.
    QCoro::Task<void> setPin(std::optional<QString> pin);
    // False without a stored PIN.
    bool checkPin(const QString& pin) const;

    // Base64 of SHA-256 over "wodrex-tag:" + pin, 44 characters.
    static QString hash(const QString& pin);

    const std::shared_ptr<PrefsStore>& store() const { return store_; }

private:
    QString textOr(const QString& key, const QString& fallback) const;
    PrefsStore& writable() const;
    std::shared_ptr<PrefsStore> store_;
};

} // namespace velmor
