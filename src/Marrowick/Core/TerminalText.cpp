// Turning cells back into text: whole buffers, ranges gathered into logical lines, single rows.
#include "Marrowick/Core/Terminal.h"

#include "Unicode/Graphemes.h"
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/Utf16.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <memory>

namespace Marrowick {

namespace {

// Every cell empty with the default attribute; styled empty cells make a row non-blank.
bool isBlankRow(const BufferLine& line)
{
    // All cells are checked, not just those up to the trimmed length. A written space has code 32,
    // so a row of typed spaces is not blank.
    for (const CharData& cell : line.cellSpan()) {
        if (cell.code != 0 || cell.attribute != Attribute::defaultAttribute)
            return false;
    }
    return true;
}

// Text is built as UTF-8, so a cell adds one byte for an empty or ASCII cell and may add several
// for others. Byte length and column count must not be used for one another.
void appendCellText(const Terminal& terminal, std::string& text, std::int32_t code)
{
    if (code == 0) {
        text.push_back(' ');
        return;
    }
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
        return;
    }
    text += terminal.stringForCharacterCode(code);
}

std::int64_t characterCount(const std::string& text)
{
    // In plain ASCII each byte is one character, so the size is the answer. '\r' is excluded
    // because "\r\n" is a single grapheme cluster: "a\r\n" counts as 2, not 3. The cast is needed
    // where char is signed, as bytes from 0x80 up would be negative and pass the test.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
    if (ascii)
        return static_cast<std::int64_t>(text.size());
    return Unicode::Graphemes::count(Utf16::fromUtf8(text));
}

LineFragment fragmentOf(std::string text, std::int64_t row, std::int64_t col)
{
    // Counted before the text is moved; inside the braces the count would come after the move and
    // see an emptied string.
    const std::int64_t length = characterCount(text);
    return LineFragment { std::move(text), row, col, length };
}

// A converter of ICU's, closed with its scope.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Gives null when ICU cannot open the encoding or set the callback. substitute chooses what
// happens to a character that the encoding lacks: it is replaced, or it makes the conversion fail.
Converter openConverter(std::string_view name, bool substitute)
{
    UErrorCode status = U_ZERO_ERROR;
    // A string_view need not end in a zero, which ucnv_open requires of its name.
    const std::string zeroTerminated(name);
    Converter converter(ucnv_open(zeroTerminated.c_str(), &status));
    // U_FAILURE ignores ICU's warnings, so a name that is merely an ambiguous alias is still
    // accepted.
    if (U_FAILURE(status) || !converter)
        return nullptr;
    if (substitute) {
        // A question mark shows a reader where text was lost; ICU's own default (often SUB,
        // 0x1A) would be invisible.
        UErrorCode ignored = U_ZERO_ERROR;
        static constexpr UChar questionMark[] = { u'?' };
        // The separate status keeps a failure here from rejecting the converter, which then goes
        // on with ICU's own substitute.
        ucnv_setSubstString(converter.get(), questionMark, 1, &ignored);
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    } else {
        // Stopping at the first unrepresentable character is what lets textOfBuffer notice that a
        // row would lose text.
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// The text in the converter's encoding; none when a character cannot be represented (a strict
// converter) or conversion failed.
std::optional<std::vector<std::uint8_t>> convert(UConverter* converter, std::u16string_view text)
{
    const auto length = static_cast<int32_t>(text.size());
    // Sized for the worst case, so that the conversion needs no second attempt with a larger
    // buffer; the unused end is cut off once the written length is known.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter))) + 16);
    UErrorCode status = U_ZERO_ERROR;
    // ucnv_fromUChars resets the converter first, so one converter can serve row after row without
    // carrying state over, even after a failed row.
    const int32_t written = ucnv_fromUChars(converter, reinterpret_cast<char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
        text.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(written));
    return bytes;
}

} // namespace

std::expected<Terminal::BufferTextExport, Terminal::TextExportError> Terminal::textOfBuffer(BufferKind kind, std::string_view encoding) const
{
    // Each row is tried with the strict converter first. The lenient one is used only for rows
    // that fail, so that exactly those rows can be reported.
    Converter strict = openConverter(encoding, false);
    Converter lenient = openConverter(encoding, true);
    if (!strict || !lenient)
        return std::unexpected(TextExportError::unknownEncoding);

    // Any kind other than normal or alt exports the buffer in use at the moment.
    const Buffer& source = kind == BufferKind::normal ? *normalBuffer_ : kind == BufferKind::alt ? *altBuffer_ : *buffer_;
    BufferTextExport result;
    const CircularBufferLineList& lines = source.lines();
    std::string text;
    for (std::int64_t row = 0; row < lines.count(); ++row) {
        const BufferLine& line = lines.read(row);
        // Empty cells past the trimmed length are not written, so rows do not end in padding.
        const std::int64_t end = std::min(line.trimmedLength(), line.dataSize());
        // A cluster's real text; a spacer adds nothing, so a wide character appears once, and an
        // empty cell inside the row is a space, never a NUL byte in a text file.
        text.clear();
        for (std::int64_t col = 0; col < end; ++col) {
            if (!line.isSpacer(col))
                appendCellText(*this, text, line[col].code);
        }
        // Added before conversion so that the line feed is written in the target encoding as well.
        // Every row gets one, including wrapped rows, which logicalLines would join.
        text.push_back('\n');
        const std::u16string wide = Utf16::fromUtf8(text);
        auto bytes = convert(strict.get(), wide);
        if (!bytes) {
            // The row keeps its place (and its line feed); what the encoding lacks becomes "?".
            result.unconvertibleRows.push_back(row);
            logLine("Marrowick: row " + std::to_string(row) + " cannot be represented in " + std::string(encoding)
                + "; its missing characters were written as \"?\"");
            bytes = convert(lenient.get(), wide);
            // If even the lenient conversion fails, a bare line feed stands for the row, which
            // keeps later rows at their line numbers.
            if (!bytes)
                bytes = std::vector<std::uint8_t> { '\n' };
        }
        result.data.insert(result.data.end(), bytes->begin(), bytes->end());
    }
    return result;
}

// Covers the columns from up to but not including to, limited to the cells that exist. Unlike
// rowText it does not trim, so empty cells at the end come out as spaces, and a to of -1 gives an
// empty string instead of the whole row.
std::string Terminal::textOfLine(const BufferLine& line, std::int64_t from, std::int64_t to) const
{
    const std::int64_t start = std::max<std::int64_t>(from, 0);
    const std::int64_t end = std::min(to, line.dataSize());
    std::string text;
    if (start >= end)
        return text;
    text.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t col = start; col < end; ++col) {
        if (!line.isSpacer(col))
            appendCellText(*this, text, line[col].code);
    }
    return text;
}

// A row outside the buffer gives an empty string. A to of -1 means up to the row's end; in either
// case the text stops at the trimmed length, so trailing empty cells are left out.
std::string Terminal::rowText(const Buffer& buffer, std::int64_t row, std::int64_t from, std::int64_t to) const
{
    std::string text;
    if (row < 0 || row >= buffer.lines().count())
        return text;
    const BufferLine& line = buffer.lines().read(row);
    const std::int64_t limit = to == -1 ? line.dataSize() : to;
    const std::int64_t end = std::min({ line.trimmedLength(), limit, line.dataSize() });
    std::int64_t col = std::max<std::int64_t>(from, 0);
    while (col < end) {
        if (line.isSpacer(col)) {
            ++col;
            continue;
        }
        const CharData& cell = line[col];
        appendCellText(*this, text, cell.code);
        ++col;
        // The second half of a wide character may be an empty cell that is not marked as a spacer.
        // Without this step it would add a stray space: a wide cell at column 4 with code 0 at
        // column 5 continues at column 6.
        if (cell.width == 2 && col < end && line[col].code == 0)
            ++col;
    }
    return text;
}

// startCol applies only to the first row and endCol only to the last; rows between are taken
// whole. The start must not come after the end, which textBetween ensures by swapping. The result
// holds at least one Line, possibly an empty one.
std::vector<std::shared_ptr<Line>> Terminal::logicalLines(std::int64_t startCol, std::int64_t startRow, std::int64_t endCol,
    std::int64_t endRow, const Buffer& buffer) const
{
    const CircularBufferLineList& lines = buffer.lines();
    auto current = std::make_shared<Line>();
    // current is the same object as the last entry of result, so fragments appended to it later
    // show up in the result.
    std::vector<std::shared_ptr<Line>> result { current };
    std::vector<LineFragment> heldBack;

    // Rows outside the buffer count as blank, so neither end of the range can cause a read out of
    // bounds.
    const auto blank = [&](std::int64_t row) { return row < 0 || row >= lines.count() || isBlankRow(lines.read(row)); };
    const auto wrapped = [&](std::int64_t row) { return row >= 0 && row < lines.count() && lines.read(row).isWrapped; };

    // Blank rows wait until a row with text follows, so a range's trailing blank rows leave no trace.
    const auto release = [&] {
        std::optional<std::int64_t> lastLine;
        bool first = true;
        for (LineFragment& fragment : heldBack) {
            // The first held fragment continues the current line; after that, each change of row
            // number starts a new one.
            if (!first && fragment.line != lastLine) {
                current = std::make_shared<Line>();
                result.push_back(current);
            }
            first = false;
            lastLine = fragment.line;
            current->append(std::move(fragment));
        }
        heldBack.clear();
    };
    const auto addRow = [&](std::int64_t row, std::string text) {
        // Held blank rows come before this row, so they must go out before its own line break is
        // added.
        release();
        // A wrapped row continues the one above and joins its Line. Otherwise the break closes the
        // old Line and the text opens a new one: rows "ls" and "a" become "ls" with its break,
        // then "a".
        if (!wrapped(row)) {
            current->append(LineFragment::newline(row));
            current = std::make_shared<Line>();
            result.push_back(current);
        }
        current->append(fragmentOf(std::move(text), row, 0));
    };

    // When the range lies in one row, endCol limits it here; otherwise the first row runs to its
    // end. A blank first row adds no text, but the break before the next unwrapped row still marks
    // its place.
    if (!blank(startRow))
        current->append(fragmentOf(rowText(buffer, startRow, startCol, endRow <= startRow ? endCol : -1), startRow, startCol));

    for (std::int64_t row = startRow + 1; row < endRow; ++row) {
        std::string text = rowText(buffer, row, 0, -1);
        if (blank(row)) {
            // A blank row that is a wrapped continuation gets no break, just like one with text.
            if (!wrapped(row))
                heldBack.push_back(LineFragment::newline(row));
            heldBack.push_back(fragmentOf(std::move(text), row, 0));
        } else {
            addRow(row, std::move(text));
        }
    }

    // A single-row range has been handled above and must not be added twice. If the end row is
    // blank, release is not called again and the rows still held are dropped.
    if (endRow != startRow && !blank(endRow))
        addRow(endRow, rowText(buffer, endRow, 0, endCol));
    return result;
}

namespace {

// The positions may come in either order, and the column of the later one is not included. Equal
// positions give an empty string.
std::string textBetween(const Terminal& terminal, const Buffer& buffer, Position p, Position q)
{
    if (p == q)
        return {};
    if (Position::compare(p, q) == Position::compareResult::after)
        std::swap(p, q);
    const std::int64_t count = buffer.lines().count();
    // A range that starts outside the buffer gives nothing, while one that only ends past it is
    // cut at the last row.
    if (p.row < 0 || p.row >= count)
        return {};
    const std::int64_t endRow = std::min(q.row, count - 1);
    std::string text;
    // Line breaks are fragments inside the lines, so the texts are joined without a separator.
    for (const auto& line : terminal.logicalLines(p.col, p.row, q.col, endRow, buffer))
        text += line->text();
    return text;
}

} // namespace

std::string Terminal::bufferText(Position from, Position to) const
{
    return textBetween(*this, *buffer_, from, to);
}

// Reads from displayBuffer(), where bufferText reads from buffer_; the same positions can mean
// different text in the two.
std::string Terminal::textInRange(Position start, Position end) const
{
    return textBetween(*this, displayBuffer(), start, end);
}

} // namespace Marrowick
