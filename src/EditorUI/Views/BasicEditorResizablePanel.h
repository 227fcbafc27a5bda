#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

#include <QWidget>

class QLabel;

#include <functional>
#include <optional>

namespace EditorUI {

class BasicEditorIconButton;

// A panel at the foot of an editor: the gutter's background, a hairline and a drag handle along
// its top edge. Dragging the handle asks for a new height, measured from the height the drag
// started at; the owner applies and limits it. Main thread.
class BasicEditorResizablePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int handleHeight = 5;
    static constexpr int headerHeight = 30;

    BasicEditorResizablePanel(QString resizeHelp, QWidget* parent = nullptr);

    std::function<void(double)> onResize;

protected:
    // The header row: a symbol, the title, a count badge, then the close button at the far end.
    struct Header {
        QWidget* bar = nullptr;
        QLabel* icon = nullptr;
        QLabel* title = nullptr;
        QLabel* count = nullptr;
        BasicEditorIconButton* close = nullptr;
    };
    // Named after the panel's area ("editor.problemsPanel.count" and the like).
    Header makeHeader(const QString& area, const QString& title, const QString& closeHelp);
    // The header's colours for a theme: its fill, the badge and the tinted symbol.
    void applyHeaderTheme(const Header& header, const EditorEngine::EditorTheme& theme, const QString& symbol);

    void setPanelTheme(const EditorEngine::EditorThemeRef& theme) { panelTheme_ = theme; }
    const EditorEngine::EditorThemeRef& panelTheme() const { return panelTheme_; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString resizeHelp_;
    EditorEngine::EditorThemeRef panelTheme_;
    std::optional<double> resizeStartHeight_;
    double dragStartY_ = 0;
    bool dragging_ = false;
};

} // namespace EditorUI
