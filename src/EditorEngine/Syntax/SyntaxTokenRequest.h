#pragma once

#include <QString>

#include <optional>

namespace EditorEngine {

// What a tokenizer is asked: the language, the lines (1-based, both ends included; none for the
// whole text) and the document the text belongs to.
struct SyntaxTokenRequest {
    struct LineRange {
        qint64 lowerBound = 1;
        qint64 upperBound = 1;
        bool operator==(const LineRange&) const = default;
    };

    QString languageID;
    std::optional<LineRange> lineRange;
    std::optional<QString> documentID;

    bool operator==(const SyntaxTokenRequest&) const = default;
};

} // namespace EditorEngine
