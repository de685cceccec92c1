// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmor {

// The preferences store shared by AppPrefs, LibraryPrefs and WatchProgress: a QSettings file of one
// line per key (["key",value] in JSON), read whole when opened. A damaged line is skipped and the
// rest kept; the next write rewrites the file from what was read. Every setter writes the file at
// once (sync) and throws StorageError when that fails. Event-loop thread only.
class PrefsStore {
public:
    // Throws StorageError when the file exists but cannot be read.
    explicit PrefsStore(const QString& filePath);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // The process-wide store, opened at first use: "prefs.jsonl" in the --data-dir folder when one
    // was given, else the platform's settings folder (Velmor/Velmor.jsonl). Throws StorageError.
    static std::shared_ptr<PrefsStore> shared();
    static void setShared(std::shared_ptr<PrefsStore> store);

    QString fileName() const;
    bool contains(const QString& key) const;
    // Absent when missing or not a text.
    std::optional<QString> text(const QString& key) const;
    // Empty when missing or not a list of texts.
    QStringList list(const QString& key) const;
    // False when missing or not a truth value.
    bool flag(const QString& key) const;

    void setText(const QString& key, const QString& value);
    void setList(const QString& key, const QStringList& value);
    void setFlag(const QString& key, bool value);
    void remove(const QString& key);

    static QSettings::Format format();

private:
    QSettings& writable();
    void commit();
    QString path_;
    std::unique_ptr<QSettings> settings_;
    bool failed_ = false;
};

} // namespace velmor
