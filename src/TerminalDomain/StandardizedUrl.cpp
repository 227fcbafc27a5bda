/*
 * Resolves the dot segments of a URL's path as plain text, moving segments one at a time from the
 * front of the input to the output and taking one back for each `..`.
 */
#include "TerminalDomain/StandardizedUrl.h"

namespace TerminalDomain {

namespace {

// Removes the last segment, and its leading slash, from `output`.
void dropLastSegment(QString& output)
{
    const qsizetype slash = output.lastIndexOf(u'/');
    // `/a/b` becomes `/a`; an empty output stays empty, so `..` cannot climb above the root.
    output.truncate(slash < 0 ? 0 : slash);
}

// The dot-segment removal of URI references (RFC 3986, section 5.2.4).
QString removeDotSegments(QString input)
{
    QString output;
    output.reserve(input.size());
    while (!input.isEmpty()) {
        if (input.startsWith(u"../")) {
            input.remove(0, 3);
        } else if (input.startsWith(u"./")) {
            input.remove(0, 2);
        } else if (input.startsWith(u"/./")) {
            input.remove(0, 2);
        } else if (input == u"/.") {
            input = QStringLiteral("/");
        } else if (input.startsWith(u"/../")) {
            // Keeping the second slash turns `/../c` into `/c`, so `/a/b/../c` ends as `/a/c`.
            input.remove(0, 3);
            dropLastSegment(output);
        } else if (input == u"/..") {
            input = QStringLiteral("/");
            dropLastSegment(output);
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            // The search starts after a leading slash, so the length is at least one and the loop
            // makes progress even on `//`.
            const qsizetype end = input.indexOf(u'/', input.startsWith(u'/') ? 1 : 0);
            const qsizetype length = end < 0 ? input.size() : end;
            output += QStringView(input).left(length);
            input.remove(0, length);
        }
    }
    return output;
}

} // namespace

QUrl standardizedUrl(const QUrl& url)
{
    // The encoded form keeps an escaped slash, `%2F`, from being taken as a separator.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.contains(u'.'))
        return url;
    const QString standardized = removeDotSegments(path);
    if (standardized == path)
        return url;
    QUrl result = url;
    result.setPath(standardized, QUrl::TolerantMode);
    return result;
}

} // namespace TerminalDomain
