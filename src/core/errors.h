// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

namespace velmor {

// Base of the errors that carry text; what() is the UTF-8 of message().
class VelmorError : public std::exception {
public:
    explicit VelmorError(QString message)
        : message_(std::move(message))
        , utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A playlist-provider failure; message() is the sentence for the user.
class XtreamException : public VelmorError {
public:
    using VelmorError::VelmorError;
};

class ListExpiredException : public XtreamException {
public:
    explicit ListExpiredException(std::optional<QDateTime> expiresAt = std::nullopt);
    const std::optional<QDateTime>& expiresAt() const { return expiresAt_; }

private:
    std::optional<QDateTime> expiresAt_;
};

// A backend failure. status 0: no answer came (no connection, or none in time).
class ApiException : public VelmorError {
public:
    ApiException(int status, QString code, QString message)
        : VelmorError(std::move(message))
        , status_(status)
        , code_(std::move(code)) {}
    int status() const { return status_; }
    const QString& code() const { return code_; }

private:
    int status_;
    QString code_;
};

// Transport errors; their texts are technical and never shown (friendlyError words them).
class TimeoutError : public VelmorError {
public:
    explicit TimeoutError(QString detail = QStringLiteral("timed out"))
        : VelmorError(std::move(detail)) {}
};

class NetworkError : public VelmorError {
public:
    enum class Kind { refused, reset, hostNotFound, other };
    NetworkError(Kind kind, QString detail)
        : VelmorError(std::move(detail))
        , kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class TlsError : public VelmorError {
public:
    using VelmorError::VelmorError;
};

// Malformed JSON, a text that does not read as a number or an address.
class FormatError : public VelmorError {
public:
    using VelmorError::VelmorError;
};

// An answer larger than the cap on what is read; bytes: its announced size, or one more than the cap
// when it announced none.
class TooLargeError : public VelmorError {
public:
    TooLargeError(qint64 bytes, QString detail)
        : VelmorError(std::move(detail))
        , bytes_(bytes) {}
    qint64 bytes() const { return bytes_; }

private:
    qint64 bytes_;
};

// A value of the wrong JSON type where one is required.
class TypeError : public VelmorError {
public:
    using VelmorError::VelmorError;
};

// A local file could not be read or written (secure store, preferences). Technical text, never
// shown: friendlyError words it by its kind.
class StorageError : public VelmorError {
public:
    enum class Kind {
        folder,  // the data folder refused it: cannot be made or written, the disk is full
        keyring, // a sealed value with no key to open or replace it
        other,
    };
    explicit StorageError(QString detail, Kind kind = Kind::other, QString folder = {})
        : VelmorError(std::move(detail))
        , kind_(kind)
        , folder_(std::move(folder)) {}
    static StorageError inFolder(QString detail, QString folder) {
        return StorageError(std::move(detail), Kind::folder, std::move(folder));
    }
    static StorageError keyring(QString detail) { return StorageError(std::move(detail), Kind::keyring); }
    Kind kind() const { return kind_; }
    // The folder that refused the write (Kind::folder).
    const QString& folder() const { return folder_; }

private:
    Kind kind_;
    QString folder_;
};

// The sentences of the two storage failures at start: the keyring that gives no key, and a data
// folder that cannot be written (its path named). friendlyError gives them for a StorageError.
QString keyringFailureMessage();
QString storageFailureMessage(const QString& folder);

// The only place that turns an error into a sentence for the user.
QString friendlyError(const std::exception& error, const QString& fallback);
QString friendlyError(const std::exception_ptr& error, const QString& fallback);

} // namespace velmor
