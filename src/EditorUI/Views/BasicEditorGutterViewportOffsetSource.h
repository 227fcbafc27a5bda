#pragma once

#include <functional>

namespace EditorUI {

// A live source of a text's vertical scroll offset that a gutter follows: it keeps one observer,
// calls a newly installed one at once with the current offset and again with every new one.
class BasicEditorGutterViewportOffsetSource {
public:
    using Observer = std::function<void(double)>;

    virtual ~BasicEditorGutterViewportOffsetSource() = default;
    virtual double verticalOffset() const = 0;
    virtual void installOffsetObserver(Observer observer) = 0;
    virtual void removeOffsetObserver() = 0;
};

} // namespace EditorUI
