#pragma once

#include <QByteArray>
#include <QString>

// A file's text as a comparison side holds it: its lines joined, no final line break.
inline QString sideOf(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
