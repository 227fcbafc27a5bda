// Device attributes, status reports, status-string requests, checksums and the conformance level.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/ControlParameters.h"
#include "Marrowick/Core/TextFormat.h"

#include "Marrowick/Core/TerminalDECRQSS.h"
#include "Marrowick/Core/Utf8.h"

#include <algorithm>
#include <string>

namespace Marrowick {

namespace {

// Answers a program's questions about the terminal: its identity, status, cursor position and a
// checksum of screen text. Each handler reads its parameters, takes a default where one is
// missing, and writes its reply through sendResponse with the introducers and terminators that cc
// supplies. Position and checksum are taken from buffer_, the current buffer, and origin mode
// shifts both. setConformanceLevel sends nothing; it changes the conformance level and the
// send8bit flag in cc.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}


} // namespace

// ---- Device attributes ------------------------------------------------------------------------

void Terminal::sendDeviceAttributes(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    // A first parameter above 0 is only logged, never answered. Collected bytes that do not decode
    // as UTF-8 are logged as an empty string.
    if (!parameters.empty() && parameters[0] > 0) {
        const auto collected = Utf8::decodeStrict(collect).value_or(std::string());
        log("SendDeviceAttributes got " + listText(parameters) + " and " + collected);
        return;
    }
    // This reply does not depend on termName or the Sixel option.
    if (collectedIs(collect, '>')) {
        sendResponse({ cc.csi(), ">65;20;1c" });
        return;
    }
    if (!collect.empty())
        return;
    const std::string_view name = options_.termName;
    // Names match by prefix, so "xterm-256color" is answered as "xterm". A name that fits none of
    // the branches gets no reply.
    if (startsWith(name, "xterm"))
        sendResponse({ cc.csi(), "?65", options_.enableSixelReported ? ";4" : "", ";1;2;6;21;22;17;28c" });
    else if (startsWith(name, "screen") || startsWith(name, "rxvt-unicode"))
        sendResponse({ cc.csi(), "?1;2c" });
    else if (startsWith(name, "linux"))
        sendResponse({ cc.csi(), "?6c" });
}

// ---- Device status reports --------------------------------------------------------------------

void Terminal::deviceStatusReport(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    const bool isPrivate = collectedIs(collect, '?');
    if (!collect.empty() && !isPrivate)
        return;
    // A missing parameter counts as 0, which matches no request below and so stays unanswered.
    const std::int64_t request = parameters.empty() ? 0 : parameters[0];
    const Buffer& buffer = *buffer_;
    // In the pending-wrap position the cursor stands one past the last column; it is reported
    // on the last column, which is where it is shown.
    const std::int64_t x = std::min(buffer.x(), cols_ - 1);
    const std::int64_t y = buffer.y();

    if (!isPrivate) {
        if (request == 5) {
            sendResponse({ cc.csi(), "0n" });
        } else if (request == 6) {
            // In origin mode the position counts from the region's corner, and never falls below
            // 1. With y 9 and scrollTop 5 the row is 5; without origin mode it is 10.
            const std::int64_t row = std::max<std::int64_t>(y + 1 - (originMode ? buffer.scrollTop() : 0), 1);
            const std::int64_t col = std::max<std::int64_t>(x + 1 - (originMode ? buffer.marginLeft() : 0), 1);
            sendResponse({ cc.csi(), std::to_string(row), ";", std::to_string(col), "R" });
        }
        return;
    }

    switch (request) {
    case 6: {
        const std::int64_t row = y + 1 - (originMode ? buffer.scrollTop() : 0);
        // Here the left margin is subtracted only while marginMode is on as well. The reply's last
        // field is the page, always 1.
        const std::int64_t col = std::max<std::int64_t>(x + 1 - (originMode && marginMode ? buffer.marginLeft() : 0), 1);
        sendResponse({ cc.csi(), "?", std::to_string(row), ";", std::to_string(col), ";1R" });
        return;
    }
    case 15: sendResponse({ cc.csi(), "?10n" }); return;
    case 25: sendResponse({ cc.csi(), "?21n" }); return;
    case 26: sendResponse({ cc.csi(), "?27;1;0;0n" }); return;
    case 55: sendResponse({ cc.csi(), "?53n" }); return;
    case 56: sendResponse({ cc.csi(), "?57;1n" }); return;
    case 62: sendResponse({ cc.csi(), "0*{" }); return;
    case 63: {
        // The id is echoed so that the program can match the reply to its request; the checksum
        // itself is fixed at 0000.
        const std::int64_t id = parameters.size() > 1 ? parameters[1] : 0;
        sendResponse({ cc.dcs(), std::to_string(id), "!~0000", cc.st() });
        return;
    }
    case 75: sendResponse({ cc.csi(), "?70n" }); return;
    case 85: sendResponse({ cc.csi(), "?83n" }); return;
    case 996: sendResponse({ cc.csi(), hostColorSchemeIsDark ? "?997;1n" : "?997;2n" }); return;
    default: return;
    }
}

// ---- Status-string requests -------------------------------------------------------------------

std::unique_ptr<DcsHandler> Terminal::makeDecrqssHandler()
{
    return std::make_unique<DECRQSS>(*this);
}

// ---- Rectangle checksum -----------------------------------------------------------------------

void Terminal::requestRectangleChecksum(std::span<const std::int64_t> parameters)
{
    // The parameters are the id, a page that is not looked at, then the rectangle from index 2. A
    // reply with the id goes out in every case, and stays at "0000" when no rectangle parameter is
    // given or tdel_ is absent or refuses.
    const std::int64_t id = parameters.empty() ? 0 : parameters[0];
    std::string checksum = "0000";
    if (tdel_ != nullptr && parameters.size() > 2 && tdel_->isProcessTrusted(*this)) {
        // Wraps on overflow, as a 32-bit checksum does.
        std::uint32_t sum = 0;
        // An empty rectangle leaves sum at 0, which is again written as "0000".
        if (const auto rect = rectangleFromParameters(parameters, 2, parameters.size())) {
            const Buffer& buffer = *buffer_;
            for (std::int64_t row = rect->top; row <= rect->bottom; ++row) {
                // The screen the program writes to, whatever part of the history is in view.
                const std::int64_t index = buffer.yBase() + row;
                if (index < 0 || index >= buffer.lines().count())
                    continue;
                const BufferLine& line = buffer.lines().read(index);
                for (std::int64_t col = rect->left; col <= rect->right; ++col) {
                    // A shorter line answers its last cell.
                    const CharData& cell = line[col];
                    // A cell never written or erased to code 0 counts as a space, so it adds the
                    // same as a cell holding ' '.
                    if (cell.code == 0) {
                        sum += 0x20;
                        continue;
                    }
                    const std::string text = stringForCharacterCode(cell.code);
                    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
                    // One cell can stand for several scalars, and each is added by its value.
                    // Bytes that do not decode to a scalar add nothing but are still stepped over.
                    while (!bytes.empty()) {
                        const Utf8::Decoded decoded = Utf8::decode(bytes);
                        if (decoded.kind == Utf8::Decoded::Kind::scalar)
                            sum += static_cast<std::uint32_t>(decoded.scalar);
                        bytes = bytes.subspan(std::min(decoded.length, bytes.size()));
                    }
                }
            }
        }
        static constexpr char hex[] = "0123456789abcdef";
        checksum.clear();
        // Leading zeros are dropped only above the last four digits, so the text has four to
        // eight. Cells 'A' and 'B' sum to 0x41 + 0x42 = 0x83, written "0083"; 0x12345 is written
        // "12345".
        for (int shift = 28; shift >= 0; shift -= 4) {
            const unsigned digit = (sum >> shift) & 0xF;
            if (digit != 0 || !checksum.empty() || shift < 16)
                checksum += hex[digit];
        }
    }
    sendResponse({ cc.dcs(), std::to_string(id), "!~", checksum, cc.st() });
}

// ---- Conformance level ------------------------------------------------------------------------

void Terminal::setConformanceLevel(std::span<const std::int64_t> parameters)
{
    if (parameters.empty())
        return;
    switch (parameters[0]) {
    // This level turns send8bit off and returns at once, so a second parameter has no effect on
    // it.
    case 61:
        conformance = TerminalConformance::vt100;
        cc.send8bit = false;
        return;
    case 62: conformance = TerminalConformance::vt200; break;
    case 63: conformance = TerminalConformance::vt300; break;
    case 64: conformance = TerminalConformance::vt400; break;
    // Any other value, not just 65, selects the highest level.
    default: conformance = TerminalConformance::vt500; break;
    }
    // Without a second parameter send8bit keeps its value. With one, 0 and 2 turn it on and the
    // rest turn it off: 62;1 selects vt200 with send8bit false.
    if (parameters.size() > 1)
        cc.send8bit = parameters[1] == 0 || parameters[1] == 2;
}

} // namespace Marrowick
