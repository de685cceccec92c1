#include "m3uparser.h"

#include "naming.h"
#include "textscan.h"

#include <QHash>
#include <optional>

namespace velmor {

using namespace text;

namespace {

const QString kOther = QStringLiteral("Diğer");

// The four attributes the catalog uses; a later one of the same name replaces an earlier one.
struct Attributes {
    std::optional<QStringView> groupTitle, chno, name, logo;
};

bool nameIs(QStringView name, QLatin1String want) {
    if (name.size() != want.size()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= u'A' && c <= u'Z') c += 32;
        if (c != want[i].unicode()) return false;
    }
    return true;
}

// Every ([\w-]+)="([^"]*)" of the line, left to right.
Attributes scanAttributes(QStringView line) {
    Attributes a;
    const qsizetype n = line.size();
    qsizetype cur = 0;
    while (cur < n) {
        const qsizetype eq = line.indexOf(u"=\"", cur);
        if (eq < 0) break;
        qsizetype start = eq;
        while (start > cur && (isWord(line[start - 1].unicode()) || line[start - 1] == u'-'))
            --start;
        if (start == eq) { // no name before this ="
            cur = eq + 1;
            continue;
        }
        const qsizetype close = line.indexOf(u'"', eq + 2);
        if (close < 0) break;
        const QStringView name = line.mid(start, eq - start);
        const QStringView value = line.mid(eq + 2, close - eq - 2);
        if (nameIs(name, QLatin1String("group-title")))
            a.groupTitle = value;
        else if (nameIs(name, QLatin1String("tvg-chno")))
            a.chno = value;
        else if (nameIs(name, QLatin1String("tvg-name")))
            a.name = value;
        else if (nameIs(name, QLatin1String("tvg-logo")))
            a.logo = value;
        cur = close + 1;
    }
    return a;
}

} // namespace

qsizetype M3uParser::lastCommaOutsideQuotes(QStringView line) {
    bool quoted = false;
    qsizetype last = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            last = i;
    }
    return last;
}

ChannelCatalog M3uParser::parse(const QString& text) {
    ChannelCatalog catalog;
    QHash<QStringView, std::shared_ptr<Category>> byId;
    QList<std::shared_ptr<Category>> order;

    bool pending = false;
    Attributes attrs;
    std::optional<QStringView> title, group;

    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype pos = 0;
    while (pos <= n) {
        qsizetype nl = all.indexOf(u'\n', pos);
        qsizetype end = nl < 0 ? n : nl;
        qsizetype lineEnd = (nl >= 0 && end > pos && all[end - 1] == u'\r') ? end - 1 : end;
        const QStringView line = trimmed(all.mid(pos, lineEnd - pos));
        pos = nl < 0 ? n + 1 : nl + 1;
        if (line.isEmpty()) continue;
        if (line.startsWith(u"#EXTINF")) {
            pending = true;
            attrs = scanAttributes(line);
            const qsizetype comma = lastCommaOutsideQuotes(line);
            title = comma < 0 ? std::nullopt : std::optional<QStringView>(trimmed(line.mid(comma + 1)));
            group.reset();
            continue;
        }
        if (line.startsWith(u"#EXTGRP:")) {
            group = trimmed(line.mid(8));
            continue;
        }
        if (line.front() == u'#') continue;
        if (!pending) continue;
        pending = false;
        const std::optional<QStringView> entryTitle = title;
        title.reset();
        if (isSeparatorName(entryTitle.value_or(QStringView()))) continue;

        QStringView groupId = attrs.groupTitle && !attrs.groupTitle->isEmpty() ? *attrs.groupTitle
                              : group                                          ? *group
                                                                               : QStringView(kOther);
        std::shared_ptr<Category>& cat = byId[groupId];
        if (!cat) {
            const QString id = groupId.toString();
            cat = std::make_shared<Category>(id, id);
            order.append(cat);
        }
        cat->incrementCount();

        const qsizetype position = catalog.items.size() + 1;
        qint64 number = position;
        if (attrs.chno) {
            bool ok = false;
            const qint64 v = trimmed(*attrs.chno).toLongLong(&ok);
            if (ok) number = v;
        }
        QString name;
        if (entryTitle && !entryTitle->isEmpty())
            name = entryTitle->toString();
        else if (attrs.name)
            name = attrs.name->toString();
        else
            name = QStringLiteral("Kanal ") + QString::number(position);
        std::optional<QString> logo;
        if (attrs.logo && attrs.logo->startsWith(u"http")) logo = attrs.logo->toString();
        catalog.items.append(std::make_shared<const Channel>(QLatin1Char('m') + QString::number(position),
                                                             number, std::move(name), std::move(logo),
                                                             cat->id(), line.toString()));
    }
    catalog.categories.reserve(order.size());
    for (auto& c : order)
        catalog.categories.append(std::move(c));
    return catalog;
}

} // namespace velmor
