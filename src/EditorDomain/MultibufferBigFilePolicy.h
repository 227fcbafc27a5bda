#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <optional>
#include <variant>

namespace EditorDomain {

// When a file of the all-changes buffer is shown collapsed, and the note its header then shows.
struct MultibufferBigFilePolicy {
    static constexpr qint64 maxLineCount = 10'000;    // more unified rows collapse the file
    static constexpr qint64 maxByteCount = 1'500'000; // more UTF-8 bytes (one per row for its break) collapse it
    static constexpr qint64 maxLineLength = 50'000;   // a longer row (in UTF-8 bytes) marks it generated or minified

    struct Reason {
        struct TooManyLines {
            qint64 lines = 0;
            bool operator==(const TooManyLines&) const = default;
        };
        struct TooLarge {
            qint64 bytes = 0;
            bool operator==(const TooLarge&) const = default;
        };
        struct Minified {
            qint64 longestLine = 0;
            bool operator==(const Minified&) const = default;
        };
        struct CollapsedLarge {
            qint64 changedLines = 0;
            bool operator==(const CollapsedLarge&) const = default;
        };
        struct Binary {
            bool operator==(const Binary&) const = default;
        };

        std::variant<TooManyLines, TooLarge, Minified, CollapsedLarge, Binary> value;

        // The Spanish note of the file header.
        QString label() const;
        bool operator==(const Reason&) const = default;
    };

    // Binary first, then the producer's counts, then the rows in order until one threshold is
    // crossed; nothing when the file is shown in full.
    static std::optional<Reason> evaluate(const EditorComparisonDocument& document);
};

} // namespace EditorDomain
