/*
 * Walks the text one grapheme cluster at a time, copying a cluster whole when keeps accepts it and
 * writing a single hyphen otherwise.
 */
#include "WorkspacePanelDomain/AccessibilityToken.h"

#include <QTextBoundaryFinder>

namespace WorkspacePanelDomain {

namespace {

bool keeps(QStringView cluster)
{
    if (cluster == u"-" || cluster == u"_" || cluster == u".")
        return true;
    if (cluster.isEmpty())
        return false;
    // A letter beyond U+FFFF is stored as two surrogates, and neither half is a letter by itself,
    // so the pair is joined before the test. An unpaired surrogate is tested alone and ends up as
    // a hyphen.
    const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1 ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                                                                                : char32_t(cluster.at(0).unicode());
    return QChar::isLetterOrNumber(first);
}

} // namespace

QString accessibilityToken(const QString& text)
{
    QString token;
    token.reserve(text.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary gives -1 once no boundary is left, which ends the loop.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; start = end, end = graphemes.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        if (keeps(cluster))
            token += cluster;
        else
            token += u'-';
    }
    return token;
}

} // namespace WorkspacePanelDomain
