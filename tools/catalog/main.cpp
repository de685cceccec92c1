// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-catalog: looks inside provider playlists the way the player reads them.
#include "guidecommand.h"
#include "jsonline.h"
#include "logmask.h"
#include "m3uparser.h"
#include "naming.h"
#include "programinfo.h"
#include "requestheaders.h"
#include "streamaddress.h"
#include "xtreamcommand.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace velmor;

namespace {

// Hands the command line to one command, whose results go to standard output. Lists from a file or
// standard input are read whole, checked for UTF-8 and parsed here, while web addresses go to the
// network loader with the same printing function. Wrong usage and unreadable input in the local
// commands are thrown as InputError and caught in main, which writes the message to standard error
// and returns 2. Channels are released as they are printed, so a catalog is spent once it has been
// written.
const char* const kUsage = "usage: velmor-catalog m3u FILE|-|http(s)://ADDRESS\n"
                           "       velmor-catalog names            (raw names on standard input)\n"
                           "       velmor-catalog search FILE QUERY [--favorites ID,ID...]\n"
                           "       velmor-catalog xtream SERVER USER COMMAND [ID]\n"
                           "       velmor-catalog guide FILE|http(s)://ADDRESS [--m3u LIST] [--store PATH]\n";

// Thrown by the readers and argument checks here; main prints the message after the program name
// and ends with code 2.
struct InputError {
    QString message;
};

QByteArray readAll(const QString& path) {
    QFile f;
    // The comma expression sets the file name first and then opens the file, so both inputs give a
    // single success flag.
    const bool ok = path == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) throw InputError{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    QByteArray data = f.readAll();
    // readAll returns what it got even when reading breaks off, so without this check a truncated
    // list would pass for a whole one.
    if (f.error() != QFileDevice::NoError)
        throw InputError{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    return data;
}

void requireUtf8(QByteArrayView bytes, const QString& what) {
    if (!bytes.isValidUtf8()) throw InputError{QStringLiteral("%1 is not valid UTF-8").arg(what)};
}

// The parser reads the bytes themselves: no decoded copy of the whole file, which would cost twice
// its size again.
ChannelCatalog loadFile(const QString& path) {
    QByteArray bytes = readAll(path);
    requireUtf8(bytes, path == QLatin1String("-") ? QStringLiteral("standard input") : path);
    // The buffer is handed over by move, so bytes must not be used after this call.
    return M3uParser::parseConsuming(std::move(bytes));
}

JsonLine categoryLine(const Category& c) {
    JsonLine j;
    j.add("kind", "category")
        .add("id", c.id())
        .add("name", c.name())
        .add("count", c.count())
        .add("prefix", c.prefix())
        .add("displayName", c.displayName())
        .add("displayKey", c.displayKey())
        .add("searchKey", c.searchKey())
        .add("isAdult", c.isAdult());
    return j;
}

// {"Name":"value",…}, values that look like secrets as "***".
QByteArray headersJson(const RequestHeaders::Fields& fields) {
    // Header names come from the list and may need escaping, which JsonLine does not do for its
    // keys; the object is therefore put together here through quoted.
    QByteArray out = "{";
    for (const auto& [name, value] : fields) {
        if (out.size() > 1) out.append(',');
        out.append(JsonLine::quoted(QString::fromUtf8(name))).append(':');
        out.append(JsonLine::quoted(QString::fromUtf8(RequestHeaders::redactedValue(name, value))));
    }
    return out + "}";
}

JsonLine channelLine(const Channel& ch) {
    // The address suffix is shown as the headers it gives, never as written.
    const bool suffix = ch.urlUtf8().contains('|');
    // Splitting needs a decoded copy of the address, so it is done only when a '|' is present.
    const StreamAddress parts = suffix ? StreamAddress::split(ch.url()) : StreamAddress{};
    const RequestHeaders::Fields headers =
        RequestHeaders::merged(RequestHeaders::decode(ch.requestHeaders()), parts.headers);
    JsonLine j;
    j.add("kind", "channel")
        .add("id", ch.id())
        .add("number", ch.number())
        .add("name", ch.name())
        .add("displayName", ch.displayName())
        .add("prefix", ch.prefix())
        .add("quality", ch.quality())
        .add("searchKey", ch.searchKey())
        .add("initials", ch.initials())
        .add("logo", ch.logo())
        .add("categoryId", ch.categoryId());
    // A '|' alone does not decide: the shortened address is written only when split reports a
    // suffix, otherwise the address goes out in its own UTF-8 bytes.
    if (parts.hasSuffix)
        j.add("url", parts.address);
    else
        j.addUtf8("url", ch.urlUtf8());
    if (!headers.isEmpty()) j.addRaw("headers", headersJson(headers));
    return j;
}

void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printCatalog(ChannelCatalog& catalog) {
    if (!catalog.requestHeaders.isEmpty()) {
        JsonLine list;
        list.add("kind", "list").addRaw("headers", headersJson(RequestHeaders::decode(catalog.requestHeaders)));
        write(std::move(list).take());
    }
    for (const auto& c : catalog.categories)
        write(categoryLine(*c).take());
    // This empties catalog.items, so nothing may read the channels once printCatalog has returned.
    printAndRelease(catalog.items, [](const Channel& ch) { write(channelLine(ch).take()); });
}

int m3u(const QStringList& args) {
    if (args.size() != 1) throw InputError{QString::fromLatin1(kUsage).trimmed()};
    // The network path runs its own event loop and words its own failures, so its exit code is
    // passed on as it is.
    if (isWebAddress(args[0])) return runM3uUrl(args[0], printCatalog);
    ChannelCatalog catalog = loadFile(args[0]);
    printCatalog(catalog);
    return 0;
}

int names() {
    const QByteArray bytes = readAll(QStringLiteral("-"));
    requireUtf8(bytes, QStringLiteral("standard input"));
    // One line decoded at a time, each answer written as soon as it is made. A byte order mark is
    // not part of the first name.
    for (qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; at < bytes.size();) {
        // The last line may lack its newline. With the three bytes "a\nb", the first round ends at
        // 1 and moves to 2; the second finds no newline, takes 3 as its end and moves to 4, which
        // stops the loop.
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) end = bytes.size();
        QString raw = QString::fromUtf8(QByteArrayView(bytes).sliced(at, end - at));
        at = end + 1;
        // Lists with Windows line ends leave a carriage return here that would otherwise count as
        // part of the name.
        if (raw.endsWith(u'\r')) raw.chop(1);
        const ParsedName p = parseName(raw);
        JsonLine j;
        j.add("raw", raw)
            .add("name", p.name)
            .add("prefix", p.prefix)
            .add("quality", p.quality)
            .add("categoryName", parseName(raw, false).name)
            .add("smartCase", smartCase(raw))
            .add("foldForSearch", foldForSearch(raw))
            .add("looksAdult", looksAdult(raw))
            .add("isSeparatorName", isSeparatorName(raw));
        write(j.line());
    }
    return 0;
}

int search(const QStringList& args) {
    QStringList rest = args;
    QSet<QString> favorites;
    // The option may stand anywhere after the command; it is cut out with its value so that only
    // FILE and QUERY remain to be counted. Ids are trimmed and empty parts skipped, so "a, b,,"
    // gives a and b.
    const qsizetype f = rest.indexOf(QStringLiteral("--favorites"));
    if (f >= 0) {
        if (f + 1 >= rest.size()) throw InputError{QStringLiteral("--favorites needs a list of ids")};
        for (const QString& id : rest[f + 1].split(u',', Qt::SkipEmptyParts))
            favorites.insert(id.trimmed());
        rest.remove(f, 2);
    }
    if (rest.size() != 2) throw InputError{QString::fromLatin1(kUsage).trimmed()};
    const ChannelCatalog catalog = loadFile(rest[0]);
    for (const auto& ch : rankSearch(catalog.items, rest[1], favorites))
        write(ch->id().toUtf8() + '\n');
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LogMask::install();
    QStringList args = app.arguments().mid(1);
    // This looks at the first argument only, and it runs before any command name is taken off.
    if (const std::optional<int> code = answerInformationRequest(args, "velmor-catalog", kUsage)) return *code;
    // Taking the name off leaves each command just its own arguments. Without arguments the name
    // stays empty, matches no command and ends in the usage text with code 2.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    try {
        if (command == QLatin1String("m3u")) return m3u(args);
        if (command == QLatin1String("names")) return names();
        if (command == QLatin1String("search")) return search(args);
        if (command == QLatin1String("xtream")) return runXtreamCommand(args);
        if (command == QLatin1String("guide")) return runGuideCommand(args);
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const InputError& e) {
        std::fprintf(stderr, "velmor-catalog: %s\n", qPrintable(e.message));
        return 2;
    }
}
