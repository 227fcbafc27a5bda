/*
 * Answers a program that asks for a current setting by sending that setting back as a control
 * string. `hook` starts a request, `put` gathers its bytes, possibly over several calls, and
 * `reply` compares the collected text with the known names. Margins and attributes are read from
 * the terminal when the reply is built, not when the request began. A request that overflowed,
 * holds non-ASCII bytes or matches no name is logged and gets a negative reply.
 */
#include "Marrowick/Core/TerminalDECRQSS.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Marrowick {

namespace {

// The bytes as text when every one of them is ASCII; none otherwise.
std::optional<std::string> asciiText(std::span<const std::uint8_t> bytes)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x80; }))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// A request as it goes into a log line: printable ASCII as it is, every other byte as \xNN.
std::string printable(std::span<const std::uint8_t> bytes)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            // High half first, then the low one: byte 27 is written as \x1b.
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        }
    }
    return text;
}

} // namespace

void Terminal::DECRQSS::hook(std::span<const std::uint8_t>, std::span<const std::int64_t>, std::uint8_t)
{
    data_.clear();
    // Cleared along with the data, or one overlong request would make the next one unknown too.
    overflowed_ = false;
}

void Terminal::DECRQSS::put(std::span<const std::uint8_t> bytes)
{
    // Cannot go below zero, since no more than `room` bytes are ever added. With 60 held and 10
    // arriving, 4 are kept and the request is marked as overflowed.
    const std::size_t room = maxDataBytes - data_.size();
    if (bytes.size() > room)
        overflowed_ = true;
    const std::size_t taken = std::min(bytes.size(), room);
    data_.insert(data_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
}

void Terminal::DECRQSS::reply()
{
    Terminal& terminal = terminal_;
    const Buffer& buffer = terminal.buffer();
    const std::optional<std::string> request = overflowed_ ? std::nullopt : asciiText(data_);

    std::optional<std::string> answer;
    if (request) {
        const std::string& r = *request;
        if (r == "\"q") {
            answer = "\"q";
        } else if (r == "\"p") {
            answer = "65;1\"p";
        } else if (r == "r") {
            // The buffer counts rows from 0 and the reply from 1: rows 0 to 23 are sent as
            // "1;24r".
            answer = std::to_string(buffer.scrollTop() + 1) + ";" + std::to_string(buffer.scrollBottom() + 1) + "r";
        } else if (r == "s") {
            answer = std::to_string(buffer.marginLeft() + 1) + ";" + std::to_string(buffer.marginRight() + 1) + "s";
        } else if (r == "m") {
            answer = terminal.curAttr.sgrString();
        } else if (r == " q") {
            answer = "2 q";
        }
    }

    if (!answer)
        terminal.log("Unknown DCS + " + printable(data_) + (overflowed_ ? "…" : ""));

    const CC& cc = terminal.cc;
    terminal.sendResponse({ cc.dcs(), answer ? "1" : "0", "$r", answer.value_or(std::string()), cc.st() });
}

} // namespace Marrowick
