// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmor {

// Small-file helpers for the local stores. Every replacement goes through a sibling temporary file
// and a rename, so a crash leaves either the old or the new content on disk.
namespace atomicfile {

// Contents of a regular file of at most maxBytes. Absent when the path is missing, is not a regular
// file (a symlink is not followed), is larger than maxBytes or cannot be read.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes);

// Creates the folder and its missing parents; the folder itself is made 0700 when it is created here.
// Throws StorageError.
void ensureDirectory(const QString& directory);

// Writes data to a temporary file of its own beside path (path + "." and six random characters,
// 0600), flushes it to disk and renames it onto path. Throws StorageError (Kind::folder); the
// temporary file is removed on failure.
void replace(const QString& path, const QByteArray& data);

} // namespace atomicfile
} // namespace velmor
