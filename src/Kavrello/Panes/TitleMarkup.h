#pragma once

#include <QList>
#include <QString>

namespace Kavrello {

// One run of a pane title as drawn: emphasis and code spans only.
struct TitleRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;

    bool operator==(const TitleRun&) const = default;
};

// Inline Markdown of a title, limited to what is safe from any program (titles arrive over OSC 0
// and 2, also over ssh): `**strong**`/`__strong__`, `*emphasis*`/`_emphasis_` and `` `code` ``.
// Everything else, link and image syntax included, stays literal text; so does an unclosed
// delimiter. A backslash before punctuation keeps that character literal.
QList<TitleRun> parseTitleMarkup(const QString& title);

} // namespace Kavrello
