#pragma once

#include "Marrowick/Core/LineFragment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Marrowick {

// A logical line: the text of one or more rows that belong together because the later ones are
// wrapped continuations of the first, as fragments that remember where they came from. Shared by
// reference (std::shared_ptr) while a range's lines are gathered.
class Line {
public:
    const std::vector<LineFragment>& fragments() const { return fragments_; }
    // The sum of the fragments' lengths.
    std::int64_t length() const { return length_; }

    // Adds a fragment at the end; returns the new length.
    std::int64_t append(LineFragment fragment)
    {
        length_ += fragment.length;
        fragments_.push_back(std::move(fragment));
        return length_;
    }

    // The fragments' texts joined (absent texts as empty).
    std::string text() const
    {
        std::string joined;
        for (const LineFragment& fragment : fragments_)
            joined += fragment.text.value_or(std::string());
        return joined;
    }

    // "[]" without fragments, else "[count=2 length=4 [ab][\n]]".
    std::string debugDescription() const
    {
        if (fragments_.empty())
            return "[]";
        std::string description = "[count=" + std::to_string(fragments_.size()) + " length=" + std::to_string(length_) + " ";
        for (const LineFragment& fragment : fragments_) {
            description += '[';
            for (const char c : fragment.text.value_or(std::string())) {
                if (c == '\n')
                    description += "\\n";
                else
                    description += c;
            }
            description += ']';
        }
        description += ']';
        return description;
    }

private:
    std::vector<LineFragment> fragments_;
    std::int64_t length_ = 0;
};

} // namespace Marrowick
