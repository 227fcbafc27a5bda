#include "FileSystemInfrastructure/TextSearch.h"

#include "Common/Utf16Text.h"

#include "FileSystemInfrastructure/Utf8.h"
#include "Unicode/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstring>
#include <string_view>

namespace FileSystemInfrastructure {

namespace {

// Full lowercase mapping, independent of locale (the root locale has no special rules).
std::u16string lowercased(std::u16string_view text)
{
    std::u16string result(text.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(result.data(), static_cast<int32_t>(result.size()), text.data(), static_cast<int32_t>(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(static_cast<size_t>(length));
        status = U_ZERO_ERROR;
        length = u_strToLower(result.data(), length, text.data(), static_cast<int32_t>(text.size()), "", &status);
    }
    if (U_FAILURE(status))
        return std::u16string(text);
    result.resize(static_cast<size_t>(length));
    return result;
}

std::u16string utf16(QByteArrayView utf8)
{
    std::u16string result(static_cast<size_t>(utf8.size()), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(result.data(), static_cast<int32_t>(result.size()), &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    result.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return result;
}

inline unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The first place in `haystack` where `needle` (already lower case) occurs when the haystack's
// ASCII letters are lowered; -1 when nowhere.
qsizetype findAsciiFolded(QByteArrayView haystack, QByteArrayView needle)
{
    const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
    const qsizetype last = haystack.size() - needle.size();
    if (needle.isEmpty())
        return 0;
    const unsigned char first = n[0];
    const unsigned char firstUpper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 32) : first;
    for (qsizetype i = 0; i <= last;) {
        // Jump to the next place the first byte occurs in either case.
        const void* lower = std::memchr(h + i, first, static_cast<size_t>(last - i + 1));
        const void* upper = firstUpper != first ? std::memchr(h + i, firstUpper, static_cast<size_t>(last - i + 1)) : nullptr;
        const unsigned char* at = static_cast<const unsigned char*>(lower);
        if (!at || (upper && upper < lower))
            at = static_cast<const unsigned char*>(upper);
        if (!at)
            return -1;
        const qsizetype start = at - h;
        qsizetype k = 1;
        while (k < needle.size() && asciiLower(h[start + k]) == n[k])
            ++k;
        if (k == needle.size())
            return start;
        i = start + 1;
    }
    return -1;
}

} // namespace

std::optional<TextSearch> TextSearch::prepare(const QString& query, bool isCaseSensitive, qsizetype minimumCharacters)
{
    const QString trimmed = query.trimmed();
    const std::u16string_view text(reinterpret_cast<const char16_t*>(trimmed.utf16()), static_cast<size_t>(trimmed.size()));
    if (Unicode::Graphemes::count(text) < minimumCharacters)
        return std::nullopt;
    TextSearch search;
    search.caseSensitive_ = isCaseSensitive;
    if (isCaseSensitive) {
        search.needle_ = trimmed.toUtf8();
    } else {
        search.foldedNeedle_ = lowercased(text);
        search.needle_ = Common::qStringFromUtf16(search.foldedNeedle_).toUtf8();
    }
    search.needleIsAscii_ = Utf8::isAscii(search.needle_);
    return search;
}

bool TextSearch::lineMatchesFolded(QByteArrayView line) const
{
    // Lowering keeps ASCII letters ASCII and never changes them by their neighbours, so an ASCII
    // match on the raw line is a match of the lowered line.
    if (needleIsAscii_ && findAsciiFolded(line, needle_) >= 0)
        return true;
    if (Utf8::isAscii(line))
        return false;
    const std::u16string folded = lowercased(utf16(line));
    return std::u16string_view(folded).find(foldedNeedle_) != std::u16string_view::npos;
}

void TextSearch::matchingLines(QByteArrayView text, const std::function<bool(qint64, QByteArrayView)>& onLine) const
{
    // A line holds no line feed, so a query with one matches nothing.
    if (needle_.contains('\n'))
        return;
    const char* data = text.data();
    const qsizetype size = text.size();
    auto lineEnd = [&](qsizetype from) {
        // An empty text may have no storage at all, which memchr must not be given.
        if (from >= size)
            return size;
        const void* feed = std::memchr(data + from, '\n', static_cast<size_t>(size - from));
        return feed ? static_cast<const char*>(feed) - data : size;
    };
    auto report = [&](qint64 number, qsizetype start, qsizetype end) {
        qsizetype shown = end;
        if (shown > start && data[shown - 1] == '\r' && end < size)
            --shown;
        return onLine(number, QByteArrayView(data + start, shown - start));
    };

    const bool wholeTextScan = caseSensitive_ || (needleIsAscii_ && Utf8::isAscii(text));
    if (wholeTextScan) {
        // Find the query, then its line: most text holds no match, and is only looked at once.
        qint64 lineNumber = 1;
        qsizetype counted = 0; // line numbers are known up to here
        qsizetype lineStart = 0;
        qsizetype from = 0;
        while (from < size) {
            const qsizetype at = caseSensitive_
                ? [&] {
                      const void* hit = ::memmem(data + from, static_cast<size_t>(size - from), needle_.constData(), static_cast<size_t>(needle_.size()));
                      return hit ? static_cast<const char*>(hit) - data : qsizetype(-1);
                  }()
                : [&] {
                      const qsizetype hit = findAsciiFolded(QByteArrayView(data + from, size - from), needle_);
                      return hit < 0 ? hit : from + hit;
                  }();
            if (at < 0)
                return;
            for (const char* feed; (feed = static_cast<const char*>(std::memchr(data + counted, '\n', static_cast<size_t>(at - counted))));) {
                ++lineNumber;
                counted = feed - data + 1;
                lineStart = counted;
            }
            counted = at;
            const qsizetype end = lineEnd(at);
            // A match that takes in the carriage return before the line feed is not in the line.
            if (at + needle_.size() <= end - (end < size && end > lineStart && data[end - 1] == '\r' ? 1 : 0)) {
                if (!report(lineNumber, lineStart, end))
                    return;
            }
            if (end >= size)
                return;
            from = end + 1;
            counted = from;
            lineStart = from;
            ++lineNumber;
        }
        return;
    }

    qint64 lineNumber = 1;
    for (qsizetype start = 0; start <= size; ++lineNumber) {
        const qsizetype end = lineEnd(start);
        qsizetype contentEnd = end;
        if (end < size && contentEnd > start && data[contentEnd - 1] == '\r')
            --contentEnd;
        if (lineMatchesFolded(QByteArrayView(data + start, contentEnd - start)) && !report(lineNumber, start, end))
            return;
        if (end >= size)
            return;
        start = end + 1;
    }
}

} // namespace FileSystemInfrastructure
