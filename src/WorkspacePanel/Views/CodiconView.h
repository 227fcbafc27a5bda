#pragma once

#include "WorkspacePanel/Views/Codicon.h"

#include <QWidget>

namespace WorkspacePanel {

// One codicon glyph at a size in points, in the widget's text colour. The first view made
// registers the font with the application; without the font the glyph falls back.
class CodiconView : public QWidget {
    Q_OBJECT
public:
    static inline const QString fontName = QStringLiteral("codicon");

    CodiconView(Codicon icon, double size, QWidget* parent = nullptr);

    // Once per process; later calls do nothing. True when the font is registered.
    static bool registerFontIfNeeded();
    // How many times the font file was handed to the font database (tests).
    static int registrations();

    Codicon icon() const { return icon_; }
    QString text() const { return QString::fromUcs4(&glyph_, 1); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Codicon icon_;
    char32_t glyph_;
    double size_;
};

} // namespace WorkspacePanel
