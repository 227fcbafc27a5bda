// Colour commands: palette entries and the dynamic colours.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace Marrowick {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Fields between semicolons, empty ones dropped.
std::vector<Bytes> nonEmptyFields(Bytes data)
{
    // An empty field still moves the scan on, it just stores nothing: "1;;3" gives the spans at 0
    // and 3. The views point into `data`, so they last only as long as its bytes do.
    std::vector<Bytes> fields;
    std::size_t start = 0;
    while (start <= data.size()) {
        const auto semicolon = std::find(data.begin() + static_cast<std::ptrdiff_t>(start), data.end(), static_cast<std::uint8_t>(';'));
        const auto end = static_cast<std::size_t>(semicolon - data.begin());
        if (end > start)
            fields.push_back(data.subspan(start, end - start));
        // Without a further semicolon `end` equals the size, so `start` becomes size + 1 and the
        // loop ends.
        start = end + 1;
    }
    return fields;
}

// The value of the leading digits; 0 without digits or when the value would overflow.
std::int64_t leadingNumber(Bytes bytes)
{
    std::int64_t value = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte < '0' || byte > '9')
            break;
        // Tested before the multiplication because signed overflow is undefined. With
        // 922337203685477580 read so far, a 7 still fits and gives the largest value, while an 8
        // returns 0.
        if (value > (std::numeric_limits<std::int64_t>::max() - (byte - '0')) / 10)
            return 0;
        value = value * 10 + (byte - '0');
    }
    return value;
}


constexpr std::uint8_t semicolon = ';';

} // namespace

// ---- OSC 4: palette entries -------------------------------------------------------------------

void Terminal::oscSetPalette(std::span<const std::uint8_t> data)
{
    // Walks the data as index;colour pairs. "1;?;2;?" reads index 1, answers it, steps over the
    // semicolon to position 4 and answers index 2. Pairs handled before an early return stay
    // applied.
    std::size_t pos = 0;
    while (pos < data.size()) {
        const auto indexEnd = std::find(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end(), semicolon);
        // A trailing index without a colour does nothing.
        if (indexEnd == data.end())
            return;
        const auto split = static_cast<std::size_t>(indexEnd - data.begin());
        const std::int64_t index = leadingNumber(data.subspan(pos, split - pos));
        // `leadingNumber` never returns a negative value, so this one test keeps the index within
        // 0 to 255 for both array accesses below. An empty index field reads as 0.
        if (index > 255)
            return;
        pos = split + 1;

        if (pos < data.size() && data[pos] == '?') {
            sendResponse({ cc.osc(), "4;", std::to_string(index), ";",
                ansiColors_[static_cast<std::size_t>(index)].xtermRGBString(), cc.st() });
            ++pos;
            if (pos < data.size() && data[pos] == ';')
                ++pos;
            continue;
        }

        const auto colourEnd = std::find(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end(), semicolon);
        const auto colourStop = static_cast<std::size_t>(colourEnd - data.begin());
        if (const auto color = Color::parseColor(data.subspan(pos, colourStop - pos))) {
            // Stored before the delegate is told, so a host that reads the palette in
            // `colorChanged` finds the new colour. A colour that does not parse leaves its entry
            // alone, and the loop goes on with the next pair.
            ansiColors_[static_cast<std::size_t>(index)] = *color;
            if (tdel_ != nullptr)
                tdel_->colorChanged(*this, index);
        }
        if (colourEnd == data.end())
            return;
        pos = colourStop + 1;
    }
}

// ---- OSC 104: palette reset ---------------------------------------------------------------------

void Terminal::resetAnsiColors()
{
    // The whole table is replaced first and the host told once, with no index, instead of once for
    // each entry.
    ansiColors_ = defaultAnsiColors_;
    if (tdel_ != nullptr)
        tdel_->colorChanged(*this, std::nullopt);
}

void Terminal::oscResetPalette(std::span<const std::uint8_t> data)
{
    // Only a payload with no bytes resets everything. A lone ";" is not empty, yields no fields
    // and so resets nothing.
    if (data.empty()) {
        resetAnsiColors();
        return;
    }
    // Checked over the whole payload before the loop, so one non-ASCII byte stops the command
    // before it has reset an entry.
    if (std::any_of(data.begin(), data.end(), [](std::uint8_t byte) { return byte >= 0x80; }))
        return;
    for (const Bytes field : nonEmptyFields(data)) {
        // A field that yields no integer counts as entry 0. A number outside 0 to 255 skips just
        // its own field, whereas `oscSetPalette` stops at an index that is too large.
        const std::int64_t n = readInteger(std::string_view(reinterpret_cast<const char*>(field.data()), field.size())).value_or(0);
        if (n < 0 || n > 255)
            continue;
        ansiColors_[static_cast<std::size_t>(n)] = defaultAnsiColors_[static_cast<std::size_t>(n)];
        if (tdel_ != nullptr)
            tdel_->colorChanged(*this, n);
    }
}

// ---- OSC 10, 11, 12: foreground, background and cursor colour -----------------------------------

void Terminal::oscDynamicColors(std::span<const std::uint8_t> data, std::int64_t firstColor)
{
    const std::vector<Bytes> fields = nonEmptyFields(data);
    if (fields.empty())
        return;
    // What the host shows is what a query reports; taken once, before any field changes it.
    const TerminalDelegate::DefaultColors reported
        = tdel_ != nullptr ? tdel_->getColors(*this) : TerminalDelegate::DefaultColors { foregroundColor_, backgroundColor_ };

    for (std::size_t k = 0; k < fields.size(); ++k) {
        // Each further field addresses the next colour: 0 is the foreground, 1 the background, 2
        // the cursor. With `firstColor` 1, two fields reach background and cursor, and a third
        // gives 3 and is skipped.
        const std::int64_t which = firstColor + static_cast<std::int64_t>(k);
        if (which < 0 || which > 2)
            continue;
        const Bytes field = fields[k];
        // Reading the first byte needs no length check, since `nonEmptyFields` never returns an
        // empty span.
        if (field[0] == '?') {
            // A cursor without a colour of its own is reported with the foreground colour.
            const Color color = which == 0 ? reported.foreground
                : which == 1               ? reported.background
                                           : cursorColor_.value_or(reported.foreground);
            // The reply carries the number of the colour asked for, not of the command that came
            // in: a "?" in the second field of OSC 10 is answered as 11.
            sendResponse({ cc.osc(), std::to_string(10 + which), ";", color.xtermRGBString(), cc.st() });
            continue;
        }
        const auto color = Color::parseColor(field);
        if (!color)
            continue;
        // The setter tells the delegate under its re-entry guard; the command then tells it once
        // more, so a delegate that does not write the colour back hears of it twice.
        switch (which) {
        case 0:
            setForegroundColor(*color);
            if (tdel_ != nullptr)
                tdel_->setForegroundColor(*this, *color);
            break;
        case 1:
            setBackgroundColor(*color);
            if (tdel_ != nullptr)
                tdel_->setBackgroundColor(*this, *color);
            break;
        default:
            setCursorColor(*color);
            if (tdel_ != nullptr)
                tdel_->setCursorColor(*this, *color);
            break;
        }
    }
}

} // namespace Marrowick
