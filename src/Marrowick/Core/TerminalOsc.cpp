// Operating system commands: titles, directory and document, clipboard, notifications,
// progress, prompt marks and inline images.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TextFormat.h"

#include "Marrowick/Core/Base64.h"
#include "Marrowick/Core/ImageSizeRequest.h"
#include "Marrowick/Core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <string_view>

namespace Marrowick {

namespace {

using Bytes = std::span<const std::uint8_t>;

// An empty span counts as ASCII, so callers that need content check for it themselves.
bool isAscii(Bytes bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x80; });
}

// The result is a view of the same bytes, neither copied nor checked, so it must not outlive them.
std::string_view asText(Bytes bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

Bytes asBytes(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// Every field between semicolons, empty ones included.
std::vector<std::string_view> splitFields(std::string_view text)
{
    // The fields are views into `text`. There is always at least one, since an empty text gives a
    // single empty field, so callers may read `fields[0]` without a check.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        // After a trailing semicolon `start` equals the text's size. The next search then finds
        // nothing and `substr` yields the empty last field: "a;" gives "a" and "".
        start = end + 1;
    }
}


// The width or height an inline image asks for; anything unreadable or out of range is `automatic`.
ImageSizeRequest sizeRequest(const std::map<std::string, std::string>& arguments, const std::string& key)
{
    const auto found = arguments.find(key);
    if (found == arguments.end() || found->second == "auto")
        return ImageSizeRequest::automatic();
    std::string_view value = found->second;
    // The test of `n` comes first, so an unreadable number is never dereferenced, neither here nor
    // by the callers, which use `*n` only after this returns true.
    const auto within = [](std::optional<std::int64_t> n, std::int64_t low, std::int64_t high) {
        return n && *n >= low && *n <= high;
    };
    // The suffix picks the unit: "50%" is half in percent, "120px" is 120 pixels and a bare "20"
    // is 20 cells. Each unit has its own upper limit, and "0" is out of range in all three.
    if (value.ends_with('%')) {
        const auto n = readInteger(value.substr(0, value.size() - 1));
        return within(n, 1, 100) ? ImageSizeRequest::percent(*n) : ImageSizeRequest::automatic();
    }
    if (value.ends_with("px")) {
        const auto n = readInteger(value.substr(0, value.size() - 2));
        return within(n, 1, 4095) ? ImageSizeRequest::pixels(*n) : ImageSizeRequest::automatic();
    }
    const auto n = readInteger(value);
    return within(n, 1, 199) ? ImageSizeRequest::cells(*n) : ImageSizeRequest::automatic();
}

// The key=value pieces of an inline-image argument list. A piece without "=" or with text that
// is not UTF-8 ends the reading; what was read before it stays.
std::map<std::string, std::string> readImageArguments(Bytes bytes)
{
    std::map<std::string, std::string> arguments;
    for (const std::string_view piece : splitFields(asText(bytes))) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            break;
        // The split is at the first "=", so a value may contain further ones.
        auto key = Utf8::decodeStrict(asBytes(piece.substr(0, equals)));
        auto value = Utf8::decodeStrict(asBytes(piece.substr(equals + 1)));
        if (!key || !value)
            break;
        // A key given twice keeps its last value.
        arguments[std::move(*key)] = std::move(*value);
    }
    return arguments;
}

} // namespace

void Terminal::setTitle(std::string title)
{
    // The title is stored before the host is told, so it is current during the callback and is
    // kept even without a delegate. The parameter has been moved from, hence the call passes the
    // member.
    terminalTitle = std::move(title);
    if (tdel_ != nullptr)
        tdel_->setTerminalTitle(*this, terminalTitle);
}

void Terminal::setIconTitle(std::string title)
{
    iconTitle = std::move(title);
    if (tdel_ != nullptr)
        tdel_->setTerminalIconTitle(*this, iconTitle);
}

// ---- Current document and directory -----------------------------------------------------------

// Stored as received: the host parses the text and decides what to trust in it.
void Terminal::oscSetCurrentDocument(std::span<const std::uint8_t> data)
{
    if (tdel_ == nullptr || !tdel_->isProcessTrusted(*this))
        return;
    auto text = Utf8::decodeStrict(data);
    if (!text)
        return;
    // The callback carries only the terminal, so the new text has to be in place before the host
    // is called. Text that is not UTF-8 leaves the previous value standing.
    hostCurrentDocument = std::move(*text);
    tdel_->hostCurrentDocumentUpdate(*this);
}

void Terminal::oscSetCurrentDirectory(std::span<const std::uint8_t> data)
{
    if (tdel_ == nullptr || !tdel_->isProcessTrusted(*this))
        return;
    auto text = Utf8::decodeStrict(data);
    if (!text)
        return;
    hostCurrentDirectory = std::move(*text);
    tdel_->hostCurrentDirectoryUpdate(*this);
}

// ---- Progress reports and notifications -------------------------------------------------------

std::optional<Terminal::ProgressReport> Terminal::parseProgressReport(std::span<const std::uint8_t> data)
{
    if (!isAscii(data))
        return std::nullopt;
    const std::vector<std::string_view> fields = splitFields(asText(data));
    // The count is tested before `fields[1]` is read. The state must be a single character, so
    // "4;12" is rejected.
    if (fields.size() < 2 || fields[0] != "4" || fields[1].size() != 1)
        return std::nullopt;
    const char digit = fields[1][0];
    if (digit < '0' || digit > '4')
        return std::nullopt;
    const auto state = ProgressReport::stateFromRawValue(digit - '0');
    if (!state)
        return std::nullopt;

    // Stays empty when the number is missing or blank, which is allowed; a number that is present
    // but unreadable discards the whole report.
    std::optional<std::int64_t> given;
    if (fields.size() >= 3 && !fields[2].empty()) {
        given = readInteger(fields[2]);
        if (!given)
            return std::nullopt;
    }

    // A given 250 is clamped to 100. A removal carries no progress even if a number came with it,
    // a `set` without a number means 0, and the other states without one leave progress empty.
    ProgressReport report { .state = *state, .progress = std::nullopt };
    if (given) {
        if (*state != ProgressReportState::remove)
            report.progress = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*given, 0, 100));
    } else if (*state == ProgressReportState::set) {
        report.progress = 0;
    }
    return report;
}

void Terminal::oscNotification(std::span<const std::uint8_t> data)
{
    const auto text = Utf8::decodeStrict(data);
    if (!text || text->empty() || tdel_ == nullptr)
        return;
    // This form has no title field, so the title is passed empty.
    tdel_->notify(*this, std::string(), *text);
}

void Terminal::oscNotify(std::span<const std::uint8_t> data)
{
    const auto text = Utf8::decodeStrict(data);
    if (!text)
        return;
    // The fields point into `text`, which is what lets the body's offset be computed from
    // `fields[2]` below. With "notify;Build;done;ok" the title is "Build" and the body starts at
    // offset 13, giving "done;ok".
    const std::vector<std::string_view> fields = splitFields(*text);
    if (fields.size() < 3 || fields[0] != "notify" || tdel_ == nullptr)
        return;
    // The body is everything after the title, semicolons included.
    const std::string_view body = std::string_view(*text).substr(
        static_cast<std::size_t>(fields[2].data() - text->data()));
    tdel_->notify(*this, std::string(fields[1]), std::string(body));
}

// ---- Clipboard ----------------------------------------------------------------------------------

void Terminal::oscClipboard(std::span<const std::uint8_t> data)
{
    const auto semicolon = std::find(data.begin(), data.end(), static_cast<std::uint8_t>(';'));
    if (semicolon == data.end())
        return;
    const auto split = static_cast<std::size_t>(semicolon - data.begin());
    const Bytes selectionBytes = data.first(split);
    // The semicolon was found, so `split + 1` is at most the size, and the content is empty when
    // nothing follows it.
    const Bytes content = data.subspan(split + 1);
    const std::string selection
        = selectionBytes.empty() || !isAscii(selectionBytes) ? std::string("c") : std::string(asText(selectionBytes));

    // A lone "?" asks for the clipboard instead of setting it. It is not in the Base64 alphabet,
    // so it cannot be mistaken for content.
    if (content.size() == 1 && content[0] == '?') {
        if (tdel_ == nullptr)
            return;
        const auto clipboard = tdel_->clipboardRead(*this);
        if (!clipboard)
            return;
        // The reply repeats the selection that was asked for, or "c" when that was empty or not
        // ASCII.
        sendResponse({ cc.osc(), "52;", selection, ";", Base64::encode(*clipboard), cc.st() });
        return;
    }

    const auto decoded = Base64::decode(content);
    if (!decoded || tdel_ == nullptr)
        return;
    // Every selection names the one clipboard the host offers.
    tdel_->clipboardCopy(*this, *decoded);
}

// ---- Prompt marks ---------------------------------------------------------------------------------

void Terminal::oscPromptMark(std::span<const std::uint8_t> data)
{
    // Only where prompts start and end is recorded.
    if (data.empty() || (data[0] != 'A' && data[0] != 'B'))
        return;
    Buffer& buffer = *buffer_;
    const std::int64_t row = buffer.y() + buffer.yBase();
    if (row < 0 || row >= buffer.lines().count())
        return;
    // Flags for the host's command navigation, not a change of the cells to redraw.
    if (data[0] == 'A')
        buffer.lines()[row].promptMark = true;
    else
        buffer.lines()[row].promptEndMark = true;
}

std::vector<std::int64_t> Terminal::promptMarkRows() const
{
    // These are indexes into all the lines of the current buffer, scrollback included, in
    // ascending order.
    std::vector<std::int64_t> rows;
    const CircularBufferLineList& lines = buffer_->lines();
    for (std::int64_t row = 0; row < lines.count(); ++row) {
        if (lines.read(row).promptMark)
            rows.push_back(row);
    }
    return rows;
}

std::vector<std::int64_t> Terminal::visiblePromptMarkRows() const
{
    std::vector<std::int64_t> rows;
    const CircularBufferLineList& lines = buffer_->lines();
    for (std::int64_t row = 0; row < rows_; ++row) {
        const std::int64_t index = buffer_->yDisp() + row;
        if (index >= 0 && index < lines.count() && lines.read(index).promptMark)
            rows.push_back(row);
    }
    return rows;
}

// ---- Inline images ------------------------------------------------------------------------------

void Terminal::oscInlineImage(std::span<const std::uint8_t> data)
{
    // Only the first "=" ends the key; those after it belong to the arguments or to the Base64
    // padding.
    const auto equals = std::find(data.begin(), data.end(), static_cast<std::uint8_t>('='));
    if (equals == data.end())
        return;
    const auto keyEnd = static_cast<std::size_t>(equals - data.begin());
    const auto key = Utf8::decodeStrict(data.first(keyEnd));
    if (!key)
        return;
    // Other keys are left to the host, which gets the data whole, key included.
    if (*key != "File") {
        if (tdel_ != nullptr)
            tdel_->osc1337Content(*this, data);
        return;
    }

    // The first colon ends the arguments, so no argument value can contain one.
    const auto colon = std::find(equals + 1, data.end(), static_cast<std::uint8_t>(':'));
    if (colon == data.end())
        return;
    const auto colonAt = static_cast<std::size_t>(colon - data.begin());
    // For "File=inline=1:" the key ends at 4 and the colon is at 13, so 8 bytes from offset 5 are
    // read: "inline=1".
    const auto arguments = readImageArguments(data.subspan(keyEnd + 1, colonAt - keyEnd - 1));
    const auto inlineArgument = arguments.find("inline");
    if (inlineArgument == arguments.end() || inlineArgument->second != "1") {
        if (tdel_ != nullptr)
            tdel_->osc1337Content(*this, data);
        return;
    }

    const auto image = Base64::decode(data.subspan(colonAt + 1));
    if (!image)
        return;
    const ImageSizeRequest width = sizeRequest(arguments, "width");
    const ImageSizeRequest height = sizeRequest(arguments, "height");
    const auto aspect = arguments.find("preserveAspectRatio");
    // The ratio is kept when the argument is absent; when it is present, any value other than "1"
    // turns that off.
    const bool preserveAspectRatio = aspect == arguments.end() || aspect->second == "1";
    if (tdel_ != nullptr)
        tdel_->createImage(*this, *image, width, height, preserveAspectRatio);
}

} // namespace Marrowick
