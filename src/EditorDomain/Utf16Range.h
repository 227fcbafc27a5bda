#pragma once

#include <QtGlobal>

namespace EditorDomain {

// A range of a text in offset form: location from 0 and length, both in UTF-16 code units.
struct Utf16Range {
    qint64 location = 0;
    qint64 length = 0;

    qint64 end() const { return location + length; }
    bool operator==(const Utf16Range&) const = default;
};

} // namespace EditorDomain
