// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "parsedname.h"
#include "title.h"

#include <QByteArray>
#include <QString>

// The name rules written with the regular expressions themselves (PCRE2 through QRegularExpression),
// used to check the hand-written matchers.
namespace reference {

velmor::ParsedName parseName(const QString& raw, bool stripQuality);
QString smartCase(const QString& s);
QByteArray foldForSearch(const QString& t);
bool looksAdult(const QString& t);
bool isSeparatorName(const QString& t);
velmor::Title title(const QString& name);
QString initials(const QString& displayName);

// ECMAScript meaning of \s, "." and a final "$", spelled for PCRE2.
QString ecmaToPcre(const QString& pattern);

} // namespace reference
