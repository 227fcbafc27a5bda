/*
 * Picks the link under the pointer when the engine's own match is missing or too wide. `refine`
 * first decides whether the engine's link stands; if not, `wordAt` cuts one word out of the
 * logical line, and a word found without an engine link must also resolve to a file. Nothing is
 * stored between calls, so an answer depends on the buffer, the folder and the disk at that
 * moment.
 */
#include "Terminal/TerminalWordLinks.h"

#include "Marrowick/Core/Buffer.h"
#include "Marrowick/Core/Terminal.h"
#include "Terminal/TerminalFileLinkResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <map>
#include <vector>

namespace Terminal {

namespace {

bool isBlank(const QString& text)
{
    // An empty string counts as blank too, since `all_of` holds when there are no characters.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Around a name in prose and program output: quotes and brackets before it; those, and the
// punctuation that ends a clause, after it.
bool opensWord(const QString& text)
{
    return text.size() == 1 && QStringView(u"\"'`([{<").contains(text[0]);
}

bool closesWord(const QString& text)
{
    return text.size() == 1 && QStringView(u"\"'`)]}>:,.;!?").contains(text[0]);
}

// A file or folder by that name exists, relative names taken in the pane's folder.
bool namesExistingPath(const QString& text, const QUrl& folder)
{
    if (TerminalFileLinkResolver::resolve(text, folder))
        return true;
    const QString path = TerminalFileLinkResolver::expandTilde(text);
    // With the folder at /home/u, `docs/my notes` is looked up as `/home/u/docs/my notes`; a
    // directory counts as well as a file.
    return QFileInfo(QDir::isAbsolutePath(path) ? path : folder.toLocalFile() + u'/' + path).exists();
}

} // namespace

std::optional<Marrowick::LinkMatch> TerminalWordLinks::wordAt(const Marrowick::Terminal& terminal, const Marrowick::Buffer& buffer,
    Marrowick::Position at)
{
    const auto context = terminal.implicitLinkContext(at.col, at.row, buffer);
    if (!context)
        return std::nullopt;
    // The text of each cell of the logical line, as the cell shows it.
    std::vector<QString> texts;
    texts.reserve(context->cells.size());
    std::optional<std::size_t> target;
    for (const Marrowick::ImplicitLinkCellRef& ref : context->cells) {
        const std::int32_t code = buffer.lines().read(ref.row)[ref.col].code;
        if (ref.row == context->row && ref.col == context->col)
            target = texts.size();
        texts.push_back(code == 0 ? QStringLiteral(" ") : QString::fromStdString(terminal.stringForCharacterCode(code)));
    }
    if (!target || isBlank(texts[*target]))
        return std::nullopt;
    std::size_t first = *target;
    std::size_t end = *target + 1;
    while (first > 0 && !isBlank(texts[first - 1]))
        --first;
    while (end < texts.size() && !isBlank(texts[end]))
        ++end;
    while (first < end && opensWord(texts[first]))
        ++first;
    // For `(main.c),` the loop above drops the bracket in front, and this one drops the comma and
    // then the closing bracket, leaving `main.c`. A word made of openers alone already has `first`
    // equal to `end` here and stays empty.
    while (end > first && closesWord(texts[end - 1]))
        --end;
    if (*target < first || *target >= end)
        return std::nullopt;

    QString text;
    std::map<std::int64_t, Marrowick::LinkMatch::ColumnRange> spans;
    for (std::size_t i = first; i < end; ++i) {
        const Marrowick::ImplicitLinkCellRef& ref = context->cells[i];
        text += texts[i];
        const auto [span, added] = spans.try_emplace(ref.row, Marrowick::LinkMatch::ColumnRange { ref.col, ref.col + ref.width });
        // A row's first cell opens its span and later ones widen it. Upper bounds are exclusive,
        // so cells of width 1 at columns 3 and 4 give 3 to 5.
        if (!added) {
            span->second.lowerBound = std::min(span->second.lowerBound, ref.col);
            span->second.upperBound = std::max(span->second.upperBound, ref.col + ref.width);
        }
    }
    Marrowick::LinkMatch match;
    match.text = text.toStdString();
    match.row = context->row;
    // `at` finds an entry because the target cell is on this row and inside the range just walked.
    match.range = spans.at(context->row);
    for (const auto& [row, range] : spans)
        match.rowRanges.push_back({ row, range });
    return match;
}

std::optional<Marrowick::LinkMatch> TerminalWordLinks::refine(const Marrowick::Terminal& terminal, const Marrowick::Buffer& buffer,
    Marrowick::Position at, std::optional<Marrowick::LinkMatch> engineLink, bool modifierHeld, const QUrl& folder)
{
    if (engineLink) {
        const QString text = QString::fromStdString(engineLink->text).trimmed();
        // A path with spaces in its name is one link; two names on one line are two.
        if (engineLink->isExplicit || !text.contains(u' ') || namesExistingPath(text, folder))
            return engineLink;
        return wordAt(terminal, buffer, at);
    }
    // With neither an engine link nor the modifier, the answer comes before a word is cut out or
    // resolved.
    if (!modifierHeld)
        return std::nullopt;
    auto word = wordAt(terminal, buffer, at);
    if (!word || !TerminalFileLinkResolver::resolve(QString::fromStdString(word->text), folder))
        return std::nullopt;
    return word;
}

} // namespace Terminal
