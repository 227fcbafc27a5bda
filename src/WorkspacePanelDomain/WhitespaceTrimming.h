#pragma once

#include <QString>

namespace WorkspacePanelDomain {

// The text without leading and trailing white space and line breaks: Unicode category Z, tab,
// U+000A to U+000D and U+0085. Names typed into the file tree and commit messages are trimmed so.
inline QString trimmingWhitespaceAndNewlines(const QString& text)
{
    // QChar::isSpace is exactly that set (U+00A0 counts as Zs).
    return text.trimmed();
}

} // namespace WorkspacePanelDomain
