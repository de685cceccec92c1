// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesecurestore.h"

#include "atomicfile.h"
#include "jsontext.h"
#include "operationchain.h"
#include "storageerror.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent>
#include <mutex>
#include <simdjson.h>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "datadir.h"
#include "dpapi.h"
#endif

namespace velmor {

namespace {
// Twenty playlists take a few KiB; anything near this is not a file we wrote.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}
} // namespace

struct FileSecureStore::Impl {
    QString directory;
    DataProtection protection;
    OperationChain chain;
    std::mutex mutex; // the map is used on a worker; the chain already keeps operations apart
    std::optional<std::vector<std::pair<QString, QString>>> map;
    bool damaged = false; // the file found at the first operation was not ours and is kept aside

    QString file() const { return directory + QStringLiteral("/secure.json"); }

    // A file that does not read as ours is moved aside (never overwritten: it may be all that is
    // left of the device's identity and lists) and the store starts empty.
    void setAside() {
        damaged = true;
        QString aside = file() + QStringLiteral(".damaged");
        if (QFileInfo::exists(aside))
            aside += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(file(), aside);
    }

    std::vector<std::pair<QString, QString>>& load() {
        if (map) return *map;
        map.emplace();
        const std::optional<QByteArray> data = atomicfile::readRegular(file(), maxFileBytes);
        if (!data) return *map;
        std::vector<std::pair<QString, QString>> read;
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        simdjson::dom::object object;
        if (parser.parse(data->constData(), size_t(data->size())).get(doc) || doc.get_object().get(object)) {
            setAside();
            return *map;
        }
        for (auto field : object) {
            std::string_view value;
            if (field.value.get_string().get(value)) {
                setAside(); // not all texts: the whole file counts as corrupt
                return *map;
            }
            QString key = QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
            QString v = QString::fromUtf8(value.data(), qsizetype(value.size()));
            auto it = std::find_if(read.begin(), read.end(), [&](const auto& e) { return e.first == key; });
            if (it != read.end())
                it->second = std::move(v);
            else
                read.emplace_back(std::move(key), std::move(v));
        }
        *map = std::move(read);
        return *map;
    }

    void save(const std::vector<std::pair<QString, QString>>& entries) const {
        QByteArray out;
        out.reserve(4096);
        out.append('{');
        bool first = true;
        for (const auto& [k, v] : entries) {
            if (!first) out.append(',');
            first = false;
            jsontext::appendString(out, QStringView(k));
            out.append(':');
            jsontext::appendString(out, QStringView(v));
        }
        out.append('}');
        atomicfile::ensureDirectory(directory);
        atomicfile::replace(file(), out);
    }

    // replacing: the stored form this value takes the place of, if any. Without a key right now a
    // sealed value is not replaced by a plain one: it may be the only copy of what the key opens.
    QString encode(const QString& text, const QString* replacing = nullptr) const {
        const QByteArray bytes = text.toUtf8();
        std::optional<QByteArray> sealed;
        try {
            if (protection.protect) sealed = protection.protect(bytes);
        } catch (const KeyUnavailable&) {
            if (replacing && replacing->startsWith(QLatin1String("d:")))
                throw StorageError::keyring(QStringLiteral("no key to seal a value that replaces a sealed one"));
            sealed.reset();
        } catch (...) {
            sealed.reset();
        }
        if (sealed) return QStringLiteral("d:") + QString::fromLatin1(sealed->toBase64());
        return QStringLiteral("p:") + QString::fromLatin1(bytes.toBase64());
    }

    std::optional<QString> decode(const QString& stored) const {
        if (stored.size() < 2) return std::nullopt;
        const QStringView prefix = QStringView(stored).left(2);
        const bool plain = prefix == QLatin1String("p:");
        if (!plain && prefix != QLatin1String("d:")) return std::nullopt;
        const auto b64 = QByteArray::fromBase64Encoding(QStringView(stored).mid(2).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!b64) return std::nullopt;
        if (plain) return strictUtf8(*b64);
        std::optional<QByteArray> opened;
        try {
            if (protection.unprotect) opened = protection.unprotect(*b64);
        } catch (const KeyUnavailable&) {
            // Not absent: taking it for absent would have the caller create and store a new one.
            throw StorageError::keyring(QStringLiteral("no key to open a sealed value"));
        } catch (...) {
            return std::nullopt;
        }
        if (!opened) return std::nullopt;
        return strictUtf8(*opened);
    }

    struct ReadResult {
        std::optional<QString> value;
        std::exception_ptr failure;
    };

    // Returns the failure instead of throwing it across the worker boundary.
    ReadResult readNow(const QString& key) {
        const std::lock_guard lock(mutex);
        try {
            const auto& m = load();
            for (const auto& [k, v] : m)
                if (k == key) return {decode(v), nullptr};
            return {};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    }

    // Returns the failure instead of throwing it across the worker boundary.
    std::exception_ptr writeNow(const QString& key, const QString& value) {
        const std::lock_guard lock(mutex);
        try {
            auto& m = load();
            auto it = std::find_if(m.begin(), m.end(), [&](const auto& e) { return e.first == key; });
            QString encoded = encode(value, it != m.end() ? &it->second : nullptr);
            if (it != m.end())
                it->second = std::move(encoded);
            else
                m.emplace_back(key, std::move(encoded));
            save(m);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }
};

namespace {

// Awaited tasks and futures are made in a statement of their own: g++ 12 mishandles class-type
// temporaries inside a co_await expression.
// Free coroutines holding the state, so a store dropped while an operation waits stays valid.
// The worker lambdas take a plain pointer: the coroutine keeps the state alive until they are done.
QCoro::Task<std::optional<QString>> runRead(std::shared_ptr<FileSecureStore::Impl> d, QString key) {
    auto next = d->chain.next();
    const auto turn = co_await next;
    FileSecureStore::Impl* raw = d.get();
    auto work = QtConcurrent::run([raw, key] { return raw->readNow(key); });
    FileSecureStore::Impl::ReadResult result = co_await work;
    if (result.failure) std::rethrow_exception(result.failure);
    co_return std::move(result.value);
}

QCoro::Task<void> runWrite(std::shared_ptr<FileSecureStore::Impl> d, QString key, QString value) {
    auto next = d->chain.next();
    const auto turn = co_await next;
    FileSecureStore::Impl* raw = d.get();
    auto work = QtConcurrent::run([raw, key, value] { return raw->writeNow(key, value); });
    const std::exception_ptr failure = co_await work;
    if (failure) std::rethrow_exception(failure);
}

} // namespace

FileSecureStore::FileSecureStore(QString directory, DataProtection protection)
    : d_(std::make_shared<Impl>()) {
    d_->directory = std::move(directory);
    d_->protection = std::move(protection);
}

#ifdef _WIN32
std::shared_ptr<FileSecureStore> FileSecureStore::windows() {
    return std::make_shared<FileSecureStore>(defaultDataDir(),
                                             DataProtection{&Dpapi::protect, &Dpapi::unprotect});
}
#endif

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key) {
    return runRead(d_, std::move(key));
}

QCoro::Task<void> FileSecureStore::write(QString key, QString value) {
    return runWrite(d_, std::move(key), std::move(value));
}

bool FileSecureStore::foundDamaged() const {
    const std::lock_guard lock(d_->mutex);
    return d_->damaged;
}

const QString& FileSecureStore::directory() const {
    return d_->directory;
}

QString FileSecureStore::file() const {
    return d_->file();
}

QString FileSecureStore::encode(const QString& text) const {
    return d_->encode(text);
}

std::optional<QString> FileSecureStore::decode(const QString& stored) const {
    return d_->decode(stored);
}

} // namespace velmor
