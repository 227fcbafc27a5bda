#pragma once

// Trees written as text, so tables of cases read like the layouts they hold:
// "A" is a leaf, "V(A,B)" a vertical split (A left of B), "H(A,B)" a horizontal one (A above B).

#include "TerminalDomain/TerminalLayoutState.h"

#include <QJsonDocument>

#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TerminalDomain {

inline std::string notation(const TerminalLayoutNode& node)
{
    if (const TerminalPaneID* id = node.paneID())
        return id->rawValue.toStdString();
    const auto& split = *node.asSplit();
    return std::string(split.axis == TerminalSplitAxis::vertical ? "V(" : "H(") + notation(*split.leading) + ","
        + notation(*split.trailing) + ")";
}

inline void PrintTo(const TerminalPaneID& id, std::ostream* out)
{
    *out << '"' << id.rawValue.toStdString() << '"';
}

inline void PrintTo(const TerminalLayoutNode& node, std::ostream* out)
{
    *out << notation(node);
}

inline void PrintTo(const TerminalLayoutState& state, std::ostream* out)
{
    *out << QJsonDocument(state.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

namespace Testing {

class NotationParser {
public:
    explicit NotationParser(std::string_view text)
        : text_(text)
    {
    }

    TerminalLayoutNode parse()
    {
        skipSpace();
        if (text_.size() > at_ + 1 && (text_[at_] == 'V' || text_[at_] == 'H') && text_[at_ + 1] == '(') {
            const auto axis = text_[at_] == 'V' ? TerminalSplitAxis::vertical : TerminalSplitAxis::horizontal;
            at_ += 2;
            TerminalLayoutNode leading = parse();
            expect(',');
            TerminalLayoutNode trailing = parse();
            expect(')');
            return TerminalLayoutNode::split(axis, std::move(leading), std::move(trailing));
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-'))
            ++at_;
        if (at_ == start)
            throw std::invalid_argument("bad tree notation: " + std::string(text_));
        return TerminalLayoutNode::pane(TerminalPaneID(QString::fromLatin1(text_.substr(start, at_ - start))));
    }

private:
    void skipSpace()
    {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }
    void expect(char c)
    {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != c)
            throw std::invalid_argument("bad tree notation: " + std::string(text_));
        ++at_;
        skipSpace();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// A URL from literal text, for a pane's folder.
inline QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

inline TerminalLayoutNode tree(std::string_view text)
{
    return NotationParser(text).parse();
}

// Columns written as "A B | C": panes of one column top to bottom, columns left to right.
inline QList<QList<TerminalPaneID>> columnsFrom(std::string_view text)
{
    QList<QList<TerminalPaneID>> columns(1);
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            columns.back().append(TerminalPaneID(word.c_str()));
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            flush();
        } else if (c == '|') {
            flush();
            columns.append(QList<TerminalPaneID>());
        } else {
            word += c;
        }
    }
    flush();
    if (columns.size() == 1 && columns[0].empty())
        columns.clear();
    return columns;
}

// A layout whose records are plain panes named after their ids, in the given tree.
inline TerminalLayoutState layoutOf(std::string_view text, std::optional<TerminalPaneID> focus = std::nullopt)
{
    TerminalLayoutState state;
    state.root = tree(text);
    for (const TerminalPaneID& id : state.root->paneIDs())
        state.panes.insert(id, TerminalPane(id, id.rawValue, QUrl(QStringLiteral("file:///tmp/"))));
    state.focusedPaneID = std::move(focus);
    return state;
}

} // namespace Testing

} // namespace TerminalDomain
