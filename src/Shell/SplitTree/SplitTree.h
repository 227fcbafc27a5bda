#pragma once

#include "Shell/SplitTree/SplitAxis.h"

#include <memory>
#include <variant>
#include <vector>

namespace Kavrello {

// A binary tree of leaves; a split holds its axis and its two children, never their shares.
template <typename Leaf>
struct SplitTree {
    struct Split {
        SplitAxis axis = SplitAxis::horizontal;
        std::shared_ptr<const SplitTree> a;
        std::shared_ptr<const SplitTree> b;

        bool operator==(const Split& other) const { return axis == other.axis && *a == *other.a && *b == *other.b; }
    };

    std::variant<Leaf, Split> value;

    static SplitTree leaf(Leaf leaf) { return { std::move(leaf) }; }
    static SplitTree split(SplitAxis axis, SplitTree a, SplitTree b)
    {
        return { Split { axis, std::make_shared<const SplitTree>(std::move(a)), std::make_shared<const SplitTree>(std::move(b)) } };
    }

    const Leaf* asLeaf() const { return std::get_if<Leaf>(&value); }
    const Split* asSplit() const { return std::get_if<Split>(&value); }

    // The leaves from the first to the last.
    std::vector<Leaf> leaves() const
    {
        std::vector<Leaf> result;
        collect(result);
        return result;
    }

    // The tree with `leaf` replaced by `with`, wherever it is.
    SplitTree replacing(const Leaf& leaf, const SplitTree& with) const
    {
        if (const Leaf* own = asLeaf())
            return *own == leaf ? with : *this;
        const Split& split = *asSplit();
        return SplitTree::split(split.axis, split.a->replacing(leaf, with), split.b->replacing(leaf, with));
    }

    bool operator==(const SplitTree& other) const { return value == other.value; }

private:
    void collect(std::vector<Leaf>& into) const
    {
        if (const Leaf* leaf = asLeaf()) {
            into.push_back(*leaf);
            return;
        }
        const Split& split = *asSplit();
        split.a->collect(into);
        split.b->collect(into);
    }
};

} // namespace Kavrello
