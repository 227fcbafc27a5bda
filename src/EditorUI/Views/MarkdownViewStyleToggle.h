#pragma once

#include "EditorDomain/EditorSyntaxToken.h"

#include <QPointer>
#include <QWidget>

#include <array>

namespace EditorUI {

class BasicEditorIconButton;
class EditorCoordinator;

// The three segments at a Markdown editor's top right corner (source, preview, split) that show and
// set the coordinator's Markdown view style. Main thread.
class MarkdownViewStyleToggle final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 132;
    static constexpr int fixedHeight = 24;

    explicit MarkdownViewStyleToggle(EditorCoordinator* coordinator, QWidget* parent = nullptr);

    BasicEditorIconButton* segment(EditorDomain::MarkdownViewStyle style) const { return segments_[std::size_t(style)]; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<EditorCoordinator> coordinator_;
    std::array<BasicEditorIconButton*, 3> segments_ {};
    EditorDomain::MarkdownViewStyle shown_ = EditorDomain::MarkdownViewStyle::source;
};

} // namespace EditorUI
