#pragma once

#include <QByteArrayView>

namespace FileSystemInfrastructure::Utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF), as a strict decoder reads them. Runs of ASCII are checked eight bytes at a time.
bool isValid(QByteArrayView bytes);

// Whether every byte is below 0x80.
bool isAscii(QByteArrayView bytes);

} // namespace FileSystemInfrastructure::Utf8
