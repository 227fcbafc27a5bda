#pragma once

#include "Unicode/CharacterProperties.h"

#include <QStringView>

namespace EditorEngine {

// The size of a text in UTF-8, counted from its UTF-16 units without encoding it (a lone
// surrogate counts 3 bytes, as its replacement character would).
inline qint64 utf8Length(QStringView text)
{
    qint64 bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// Without the blanks at both ends: spaces, tabs and the other space separators, never a line
// break.
inline QStringView trimmedBlanks(QStringView text)
{
    const auto blank = [](char16_t c) { return c < 0x80 ? c == u' ' || c == u'\t' : Unicode::isBlank(c); };
    qsizetype s = 0;
    qsizetype e = text.size();
    while (s < e && blank(text[s].unicode()))
        ++s;
    while (e > s && blank(text[e - 1].unicode()))
        --e;
    return text.sliced(s, e - s);
}

} // namespace EditorEngine
