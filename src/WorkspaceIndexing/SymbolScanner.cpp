// The pattern scanner of LocalWorkspaceFileIndexer.

#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/Utf8.h"
#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"
#include "WorkspaceIndexing/SymbolPattern.h"

#include <QFile>

namespace WorkspaceIndexing {

using namespace WorkspaceIndexingDomain;

namespace {

// Calls onLine(line) for each line: lines end at LF, CR, CR LF, NEL, LINE SEPARATOR or PARAGRAPH
// SEPARATOR, which are not part of them; nothing follows a final terminator.
template <typename OnLine>
void forEachLine(QStringView text, OnLine&& onLine)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size) {
            const char16_t c = text[end].unicode();
            if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
                break;
            ++end;
        }
        onLine(text.sliced(start, end - start));
        // Takes CR LF as one terminator: in "a\r\nb" the first line ends at 1, end moves to 2 and
        // the next line starts at 3. Without this step an extra empty line would be reported and
        // every later line number would be too high.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

QList<WorkspaceIndexedSymbol> LocalWorkspaceFileIndexer::regexSymbols(const WorkspaceIndexedFile& file)
{
    QList<WorkspaceIndexedSymbol> symbols;
    const std::vector<SymbolPattern>& patterns = SymbolPattern::patterns(file.language);
    // Leaves before the file is opened, so a language without patterns costs no disk read.
    if (patterns.empty())
        return symbols;
    QByteArray bytes;
    // Validity is checked on the raw bytes because fromUtf8 does not fail on bad input; it puts
    // replacement characters in its place.
    if (!FileSystemInfrastructure::FileReading::readRegularFile(QFile::encodeName(file.absolutePath), bytes)
        || !FileSystemInfrastructure::Utf8::isValid(bytes))
        return symbols;
    const QString text = QString::fromUtf8(bytes);

    qint64 lineNumber = 0;
    forEachLine(text, [&](QStringView line) {
        // Counted before the filter below, so skipped lines still advance the number.
        ++lineNumber;
        if (!SymbolPattern::mayDeclare(file.language, line))
            return;
        // A view into text, not a copy; the offsets of a match therefore count from the start of
        // this line.
        const std::u16string_view view(reinterpret_cast<const char16_t*>(line.utf16()), static_cast<size_t>(line.size()));
        for (const SymbolPattern& pattern : patterns) {
            const auto groups = pattern.expression.firstMatchGroups(view);
            if (!groups || groups->size() < 2 || !(*groups)[1])
                continue;
            const auto name = *(*groups)[1];
            // The match offset counts from 0 and the column from 1: in "  def run():" the name
            // starts at offset 6 and is reported at column 7.
            symbols.append(WorkspaceIndexedSymbol(std::nullopt, line.sliced(name.start, name.length).toString(), pattern.kind, file.language,
                WorkspaceSymbolLocation(file.absolutePath, file.relativePath, lineNumber, name.start + 1)));
        }
    });
    return symbols;
}

} // namespace WorkspaceIndexing
