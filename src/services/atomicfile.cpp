// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include "storageerror.h"

#include <QDir>
#include <QFileInfo>

#ifdef _WIN32
#include <QFile>
#include <QRandomGenerator>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmor::atomicfile {

#ifndef _WIN32
namespace {

// Reads files under a size cap, creates folders and replaces files whole, with one implementation
// on POSIX calls and another on Qt and the Windows API. Reading reports a refusal or failure as an
// absent value, while the two writing functions throw StorageError with the folder concerned. A
// replacement is written in full and flushed before the rename, so the target path never names a
// half-written file. No state is kept between calls.
QString errnoText(const char* what, const QString& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Closes its descriptor on each way out of a scope, exceptions included. Code that closes the
// descriptor itself must set fd to -1 first, or the number would be closed twice.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder a file is written in, as the user would look for it.
QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}
} // namespace

std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO put where the file should be must not hang the start-up.
    Fd f{::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    // The checks use the open descriptor and not the path, so they hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) return std::nullopt;
    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the size seen by
    // fstat is reached. If the file has shrunk, say from 100 bytes to 60, read returns 0 and the
    // buffer is cut to 60; bytes appended meanwhile are not read.
    while (got < data.size()) {
        const ssize_t n = ::read(f.fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += n;
    }
    data.truncate(got);
    return data;
}

void ensureDirectory(const QString& directory) {
    const QFileInfo info(directory);
    if (info.isDir()) return;
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) throw StorageError::inFolder(QStringLiteral("cannot create %1").arg(parent), directory);
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // EEXIST is accepted because another process may create the folder after the isDir() test. The
    // name may also belong to a plain file, which is why the check below follows.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw StorageError::inFolder(errnoText("cannot create", directory), directory);
    if (!QFileInfo(directory).isDir()) throw StorageError::inFolder(QStringLiteral("not a folder: %1").arg(directory), directory);
}

void replace(const QString& path, const QByteArray& data) {
    const QByteArray nativePath = QFile::encodeName(path);
    // A name of its own for every write (created 0600, never an existing file), so that two
    // writers of one file never write through or remove each other's temporary file.
    QByteArray nativeTmp = nativePath + ".XXXXXX";
    Fd f{::mkostemp(nativeTmp.data(), O_CLOEXEC)};
    const QString tmp = QFile::decodeName(nativeTmp);
    if (f.fd < 0) throw StorageError::inFolder(errnoText("cannot create", tmp), folderOf(path));
    const auto fail = [&](const char* what) {
        // The message is built before unlink, which may overwrite errno.
        const QString text = errnoText(what, tmp);
        ::unlink(nativeTmp.constData());
        throw StorageError::inFolder(text, folderOf(path));
    };
    qsizetype done = 0;
    // A write may be partial or interrupted by a signal: done counts the bytes accepted so far,
    // and EINTR repeats the call from the same place.
    while (done < data.size()) {
        const ssize_t n = ::write(f.fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write");
        done += n;
    }
    if (::fdatasync(f.fd) != 0) fail("cannot flush");
    const int fd = f.fd;
    // Ownership is given up before the close, so that neither a failed close nor the end of the
    // scope closes the number again.
    f.fd = -1;
    if (::close(fd) != 0) fail("cannot close");
    // The temporary file lies in the same folder as the target, since rename cannot cross file
    // systems. An existing target is replaced in one step.
    if (::rename(nativeTmp.constData(), nativePath.constData()) != 0) fail("cannot rename");
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    Fd d{::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // The new content is already in place here, so a folder that cannot be opened or synced is not
    // reported as a failure.
    if (d.fd >= 0) ::fsync(d.fd);
}

#else // _WIN32

std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > maxBytes) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte more than allowed is requested to notice a file that grew after the size check:
    // with a limit of 10, receiving 11 bytes means it is too large.
    QByteArray data = f.read(maxBytes + 1);
    if (data.size() > maxBytes) return std::nullopt;
    return data;
}

void ensureDirectory(const QString& directory) {
    if (QFileInfo(directory).isDir()) return;
    if (!QDir().mkpath(directory))
        throw StorageError::inFolder(QStringLiteral("cannot create %1").arg(directory), directory);
}

void replace(const QString& path, const QByteArray& data) {
    // A name of its own for every write, so that two writers never meet in one temporary file.
    const QString tmp = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                               QLatin1Char('0'));
    {
        // This scope closes the file before the move below, as Windows may refuse to rename a file
        // that is still open.
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw StorageError::inFolder(QStringLiteral("cannot create %1: %2").arg(tmp, f.errorString()), folderOf(path));
        // The order matters: flush() hands Qt's buffer to the system, and only then can
        // FlushFileBuffers push it to the disk.
        if (f.write(data) != data.size() || !f.flush() ||
            !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())))) {
            // The text is taken before close(), which resets the file's error, and the file is
            // closed before remove() so that Windows lets it go.
            const QString text = QStringLiteral("cannot write %1: %2").arg(tmp, f.errorString());
            f.close();
            QFile::remove(tmp);
            throw StorageError::inFolder(text, folderOf(path));
        }
    }
    const std::wstring from = QDir::toNativeSeparators(tmp).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(path).toStdWString();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        QFile::remove(tmp);
        throw StorageError::inFolder(QStringLiteral("cannot rename %1").arg(tmp), folderOf(path));
    }
}

#endif

} // namespace velmor::atomicfile
