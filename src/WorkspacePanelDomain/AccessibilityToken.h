#pragma once

#include <QString>

namespace WorkspacePanelDomain {

// The last part of a row's automation identifier, made from a name or a path: each user-perceived
// character that is a letter or a number of any script (judged by its first code point), "-", "_"
// or "." stays; every other becomes one "-", runs not merged. "src/my file.c" gives
// "src-my-file.c"; an empty text an empty token.
QString accessibilityToken(const QString& text);

} // namespace WorkspacePanelDomain
