#pragma once

#include <QUrl>
#include <QVariant>

#include <optional>
#include <variant>

namespace EditorUI {

// A message the page posted to the handler "zirko": a dictionary with a string "type".
struct MarkdownScriptMessage {
    struct OpenLink {
        QUrl url;
    };
    struct Scroll {
        // Never negative.
        double y = 0;
    };
    std::variant<OpenLink, Scroll> content;

    // Nothing for another type, a missing or mistyped field, or a body that is no dictionary.
    static std::optional<MarkdownScriptMessage> parse(const QVariant& body);
};

} // namespace EditorUI
