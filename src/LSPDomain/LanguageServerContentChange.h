#pragma once

#include "LSPDomain/LSPRange.h"

#include <QString>

#include <optional>

namespace LSPDomain {

// One entry of a change notification: the whole new text, or the text replacing a range.
struct LanguageServerContentChange {
    std::optional<LSPRange> range; // absent: a full change
    QString text;

    static LanguageServerContentChange full(QString text) { return { std::nullopt, std::move(text) }; }
    static LanguageServerContentChange ranged(LSPRange range, QString text) { return { range, std::move(text) }; }
    bool isFull() const { return !range.has_value(); }
    bool operator==(const LanguageServerContentChange&) const = default;
};

} // namespace LSPDomain
