// OSC 8 payloads as cells store them: "params;uri", params a ':'-separated list of key=value.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/Terminal.h"

#include <vector>

namespace Marrowick {

namespace {

// Splits a stored payload into its link target and parameters, and looks up the link at a cell.
// The pieces are views into the payload, so its text must outlive them; the parser copies what it
// returns into strings.
std::vector<std::string_view> split(std::string_view text, char separator, bool keepEmpty)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        const std::string_view piece = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

} // namespace

std::optional<TerminalView::HyperlinkPayload> TerminalView::parseHyperlinkPayload(std::string_view payload)
{
    // Empty pieces are kept here, so ";x" still counts as two: no parameters and the target "x".
    const std::vector<std::string_view> pieces = split(payload, ';', true);
    if (pieces.size() < 2)
        return std::nullopt;
    HyperlinkPayload result;
    result.target = std::string(pieces[1]);
    for (const std::string_view parameter : split(pieces[0], ':', false)) {
        // Needs exactly two non-empty pieces: "id=7" is stored, while "id=", "id" and "a=b=c" are
        // skipped.
        const std::vector<std::string_view> keyValue = split(parameter, '=', false);
        if (keyValue.size() == 2)
            result.parameters[std::string(keyValue[0])] = std::string(keyValue[1]);
    }
    return result;
}

std::optional<LinkMatch> TerminalView::linkMatchAt(Position at, bool) const
{
    const Terminal* term = terminal();
    if (term == nullptr)
        return std::nullopt;
    const Buffer& buffer = term->displayBuffer();
    // An explicit link wins over one recognised in the text.
    if (auto link = term->explicitLink(at.col, at.row, buffer))
        return link;
    return term->implicitLink(at.col, at.row, buffer);
}

} // namespace Marrowick
