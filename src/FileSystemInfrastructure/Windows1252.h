#pragma once

#include <QByteArrayView>
#include <QString>

namespace FileSystemInfrastructure::Windows1252 {

// A file that is not UTF-8, read as the single-byte text most such files are: Windows-1252, which
// is Latin-1 with printable characters in 0x80–0x9F. The five bytes it leaves undefined become
// U+FFFD. Line breaks stay as they are.
QString decode(QByteArrayView bytes);

// Whether bytes that are not UTF-8 read as text: no NUL, and few control characters besides
// tab, line feed, form feed, carriage return and escape (random bytes have one in nine).
bool looksLikeText(QByteArrayView bytes);

} // namespace FileSystemInfrastructure::Windows1252
