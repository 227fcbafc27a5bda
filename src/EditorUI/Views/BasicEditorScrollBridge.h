#pragma once

#include "EditorUI/Views/BasicEditorGutterViewportOffsetSource.h"

#include <QObject>

namespace EditorUI {

// Carries a text view's scroll offset to the gutter beside it without relaying out either: the
// text reports every offset, the gutter observes it. Offsets above the content count as 0, and
// an unchanged offset reaches no observer. Main thread.
class BasicEditorScrollBridge final : public QObject, public BasicEditorGutterViewportOffsetSource {
    Q_OBJECT
public:
    using QObject::QObject;

    double verticalOffset() const override { return verticalOffset_; }
    void installOffsetObserver(Observer observer) override;
    void removeOffsetObserver() override { observer_ = nullptr; }
    // A scroll report of the text; true when the offset changed.
    bool report(double verticalOffset);

private:
    double verticalOffset_ = 0;
    Observer observer_;
};

} // namespace EditorUI
