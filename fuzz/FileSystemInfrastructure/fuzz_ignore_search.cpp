// Ignore files and searched files are whatever a workspace holds. The input is a flag byte, an
// ignore file, a NUL, and a text that is searched and whose lines are asked about as paths.
// Checked against plain references: the wildcard matcher against the regular expression a
// pattern stands for, and the search's byte scan (with its ASCII fast path) against testing each
// line after a full Unicode lowercasing.
#include "FileSystemInfrastructure/GitIgnoreMatcher.h"
#include "FileSystemInfrastructure/TextSearch.h"
#include "FileSystemInfrastructure/Utf8.h"
#include "Unicode/IcuRegex.h"

#include <QStringList>

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace FileSystemInfrastructure;

namespace {

std::u16string utf16(QStringView text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::u16string lowercased(const std::u16string& text)
{
    std::u16string result(text.size() * 3 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(result.data(), static_cast<int32_t>(result.size()), text.data(), static_cast<int32_t>(text.size()), "", &status);
    if (U_FAILURE(status))
        std::abort();
    result.resize(static_cast<size_t>(length));
    return result;
}

// The pattern as the regular expression it stands for: literals escaped, "*" any run, "?" one
// character, line breaks included, anchored at the text's very ends ("$" would also match before
// a final line break).
std::u16string expressionOf(QByteArrayView pattern)
{
    std::u16string expression = u"(?s)\\A";
    for (const char c : pattern) {
        if (c == '*')
            expression += u".*";
        else if (c == '?')
            expression += u".";
        else {
            if (!QChar::fromLatin1(c).isLetterOrNumber())
                expression += u'\\';
            expression += char16_t(static_cast<unsigned char>(c));
        }
    }
    return expression + u"\\z";
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Without pathname matching, a pattern of literals, "*" and "?" is a plain wildcard: checked
// against the regular expression it stands for. Classes, escapes and "**" (whose "**/" also
// matches no folder at all) are git's own and left to the unit tests.
void checkGlob(QByteArrayView pattern, QByteArrayView text)
{
    // Few stars and short texts keep the backtracking reference quick.
    if (pattern.count('*') > 3 || pattern.size() > 40 || text.size() > 80)
        return;
    if (!isAscii(pattern) || !isAscii(text) || pattern.contains('[') || pattern.contains('\\') || pattern.contains("**"))
        return;
    const auto expression = Unicode::IcuRegex::compile(expressionOf(pattern));
    if (!expression)
        return;
    std::u16string subject;
    for (const char c : text)
        subject += char16_t(static_cast<unsigned char>(c));
    if (GitIgnoreRule::globMatches(pattern, text, false) != expression->firstMatch(subject).has_value())
        std::abort();
}

void checkSearch(QByteArrayView text, const QString& query, bool caseSensitive)
{
    if (query.trimmed() != query)
        return;
    const std::optional<TextSearch> search = TextSearch::prepare(query, caseSensitive);
    if (!search)
        return;
    const std::u16string needle = caseSensitive ? utf16(query) : lowercased(utf16(query));
    qint64 expected = 0;
    qsizetype start = 0;
    const auto nextExpectedLine = [&]() -> qint64 {
        while (start <= text.size()) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0)
                end = text.size();
            QByteArrayView line = text.sliced(start, end - start);
            if (line.endsWith('\r') && end < text.size())
                line.chop(1);
            ++expected;
            start = end + 1;
            const std::u16string subject = utf16(QString::fromUtf8(line));
            if ((caseSensitive ? subject : lowercased(subject)).find(needle) != std::u16string::npos)
                return expected;
        }
        return -1;
    };
    search->matchingLines(text, [&](qint64 number, QByteArrayView) {
        if (number != nextExpectedLine())
            std::abort();
        return true;
    });
    if (nextExpectedLine() != -1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const bool caseSensitive = data[0] & 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView ignoreText = split < 0 ? input : input.first(split);
    const QByteArrayView searched = split < 0 ? QByteArrayView() : input.sliced(split + 1);

    const GitIgnoreMatcher matcher = GitIgnoreMatcher::fromText(ignoreText);
    if (!Utf8::isValid(searched))
        return 0;
    const QString text = QString::fromUtf8(searched);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i) {
        matcher.isIgnored(lines[i], i % 2 == 0);
        for (const GitIgnoreRule& rule : matcher.rules())
            checkGlob(rule.pattern, lines[i].toUtf8());
    }
    const QString query = Utf8::isValid(ignoreText) ? QString::fromUtf8(ignoreText).section(u'\n', 0, 0).left(32) : QString();
    checkSearch(searched, query, caseSensitive);
    return 0;
}
