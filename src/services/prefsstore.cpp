/*
 * Keeps preferences in a text file with one JSON array of key and value per line, read and written
 * by QSettings through a custom format. Reading goes from readLines through valueOf into the
 * settings map, and writing goes from writeLines through appendValue back to text. The getters
 * check the stored type and do not convert. Each change takes its handle from writable() and ends
 * in commit(), which saves at once and throws StorageError on failure.
 */
#include "prefsstore.h"

#include "atomicfile.h"
#include "datadir.h"
#include "jsontext.h"
#include "storageerror.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace velmor {

namespace {

// Far above what the preferences of many playlists take; a bigger file is not ours and is dropped.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

// An empty result (null or an object) makes readLines skip the line.
std::optional<QVariant> valueOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return QVariant(v.toString());
    case QJsonValue::Bool:
        return QVariant(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type, so whole values are turned back into integers here: 3 and 3.0
        // both become qint64 3, while 2.5 stays a double. From 2^53 up a double cannot hold every
        // integer, so those stay doubles too.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QVariant(qint64(d));
        return QVariant(d);
    }
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        QStringList texts;
        texts.reserve(a.size());
        for (const QJsonValue& e : a) {
            if (!e.isString()) return QVariant(a.toVariantList()); // kept, but not a list of texts
            texts.append(e.toString());
        }
        // An empty array also ends here, so an empty list comes back as a QStringList.
        return QVariant(texts);
    }
    default:
        return std::nullopt;
    }
}

// Returns true whatever the content, since false would make QSettings report a format error and
// the constructor throw. Bad lines are skipped one by one: of ["a",1] and ["b"], only a is kept,
// because the second has one element. If a key occurs twice, the later line wins.
bool readLines(QIODevice& device, QSettings::SettingsMap& map) {
    if (device.size() > maxFileBytes) return true; // dropped whole; the next write replaces it
    const QByteArray all = device.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        // The last line may lack its newline; start then moves past the end and the loop stops.
        if (end < 0) end = all.size();
        const QByteArray line = all.mid(start, end - start);
        start = end + 1;
        if (line.trimmed().isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) continue;
        const QJsonArray pair = doc.array();
        if (pair.size() != 2 || !pair[0].isString() || pair[0].toString().isEmpty()) continue;
        if (std::optional<QVariant> v = valueOf(pair[1])) map.insert(pair[0].toString(), *v);
    }
    return true;
}

void appendValue(QByteArray& out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.append(v.toBool() ? "true" : "false");
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out.append(QByteArray::number(v.toLongLong()));
        return;
    case QMetaType::Double:
        // 17 significant digits are enough for a double to read back as the same value.
        out.append(QByteArray::number(v.toDouble(), 'g', 17));
        return;
    case QMetaType::QStringList: {
        out.append('[');
        const QStringList l = v.toStringList();
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (i) out.append(',');
            jsontext::appendString(out, QStringView(l[i]));
        }
        out.append(']');
        return;
    }
    case QMetaType::QVariantList:
        // Compact output has no line breaks, which readLines relies on when it splits at each
        // newline.
        out.append(QJsonDocument(QJsonArray::fromVariantList(v.toList())).toJson(QJsonDocument::Compact));
        return;
    default:
        jsontext::appendString(out, QStringView(v.toString()));
    }
}

bool writeLines(QIODevice& device, const QSettings::SettingsMap& map) {
    QByteArray out;
    out.reserve(8192);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.append('[');
        jsontext::appendString(out, QStringView(it.key()));
        out.append(',');
        appendValue(out, it.value());
        out.append("]\n", 2);
    }
    // A short write counts as failure, which QSettings turns into the status that commit() checks.
    return device.write(out) == out.size();
}

std::shared_ptr<PrefsStore>& sharedSlot() {
    static std::shared_ptr<PrefsStore> store;
    return store;
}

QString defaultPrefsFile() {
    if (auto dir = dataDirOverride()) return *dir + QStringLiteral("/prefs.jsonl");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velmor/Velmor.jsonl");
}

// What a crash in the middle of a QSettings write leaves behind: an empty lock file (QSettings would
// wait 30 s for it to turn stale at the first write) and QSaveFile's temporary "<file>.XXXXXX" copies.
void clearCrashLeftovers(const QString& filePath) {
    const QFileInfo lock(filePath + QStringLiteral(".lock"));
    // A lock in use has its owner's details written in it, so only an empty one is removed.
    if (lock.isFile() && lock.size() == 0) QFile::remove(lock.filePath());
    const QFileInfo file(filePath);
    const QDir dir = file.absoluteDir();
    // A copy changed within the last minute may belong to a write still under way, so it is left
    // alone.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QStringList strays = dir.entryList({file.fileName() + QStringLiteral(".??????")},
                                             QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : strays) {
        const QFileInfo stray(dir.filePath(name));
        if (stray.lastModified().toUTC() < old) QFile::remove(stray.filePath());
    }
}

} // namespace

QSettings::Format PrefsStore::format() {
    // Registered once per process, as QSettings has only a limited number of slots for custom
    // formats.
    static const QSettings::Format f =
        QSettings::registerFormat(QStringLiteral("jsonl"), readLines, writeLines);
    return f;
}

PrefsStore::PrefsStore(const QString& filePath)
    : path_(filePath) {
    // The same private folder as the secure store (0700), and the file 0600 from its first byte on:
    // it holds the parental PIN's hash. Qt's safe writes keep the mode of the file they replace.
    atomicfile::ensureDirectory(QFileInfo(filePath).absolutePath());
    const QByteArray native = QFile::encodeName(filePath);
    // Without O_TRUNC an existing file keeps its content, and the mode applies only when the file
    // is created.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    clearCrashLeftovers(filePath);
    settings_ = std::make_unique<QSettings>(filePath, format());
    if (settings_->status() != QSettings::NoError)
        throw StorageError(QStringLiteral("cannot read %1").arg(filePath));
}

PrefsStore::~PrefsStore() = default;

std::shared_ptr<PrefsStore> PrefsStore::shared() {
    auto& s = sharedSlot();
    // If the constructor throws, the slot stays empty and the next call tries again.
    if (!s) s = std::make_shared<PrefsStore>(defaultPrefsFile());
    return s;
}

// Holders of the earlier store keep it alive; after a null store, shared() builds the default one
// again.
void PrefsStore::setShared(std::shared_ptr<PrefsStore> store) {
    sharedSlot() = std::move(store);
}

QString PrefsStore::fileName() const {
    return path_;
}

bool PrefsStore::contains(const QString& key) const {
    return settings_->contains(key);
}

// A key holding another type gives nullopt, even though contains() is true for it.
std::optional<QString> PrefsStore::text(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A missing key, another type and a stored empty list all give an empty list.
QStringList PrefsStore::list(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (v.typeId() != QMetaType::QStringList) return {};
    return v.toStringList();
}

bool PrefsStore::flag(const QString& key) const {
    const QVariant v = settings_->value(key);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

void PrefsStore::setText(const QString& key, const QString& value) {
    writable().setValue(key, value);
    commit();
}

void PrefsStore::setList(const QString& key, const QStringList& value) {
    writable().setValue(key, value);
    commit();
}

void PrefsStore::setFlag(const QString& key, bool value) {
    writable().setValue(key, value);
    commit();
}

void PrefsStore::remove(const QString& key) {
    writable().remove(key);
    commit();
}

QSettings& PrefsStore::writable() {
    // QSettings keeps its first error for good; after a failed write a fresh handle on the same
    // file lets this write try again and report truly. Unsaved changes live in QSettings' shared
    // per-file cache, so the fresh handle carries them.
    if (failed_) {
        // The new handle is built before the old one is destroyed, so the shared cache stays in
        // use throughout.
        settings_ = std::make_unique<QSettings>(path_, format());
        failed_ = false;
    }
    return *settings_;
}

void PrefsStore::commit() {
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError) return;
    // Set before the throw, so that the next change starts from a fresh handle in writable().
    failed_ = true;
    throw StorageError(QStringLiteral("cannot write %1 (%2)").arg(path_).arg(int(status)), StorageError::Kind::write);
}

} // namespace velmor
