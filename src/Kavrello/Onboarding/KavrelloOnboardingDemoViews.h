#pragma once

#include "Kavrello/Fonts/ResourceFonts.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;
class QPainterPath;
class QRectF;
class QTimer;

namespace Kavrello {

// The first-run tour's pictures. They take no input and keep no state: the typing demos are a
// function of the wall clock, so a demo rebuilt at any moment shows the frame of that moment.

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);
// The outline of a rounded rectangle.
QPainterPath roundedPath(const QRectF& rect, double radius);

// A 1-point line inside a rounded rectangle, in `color` at `opacity`.
void cardBorder(QPainter& painter, const QRectF& rect, const QColor& color, double cornerRadius, double opacity);

// The tour's full-window background (the window background colour of either scheme).
class KavrelloOnboardingCanvas : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloOnboardingCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Terminal lines typed one character per `charInterval`, held for `hold` seconds, then typed
// again; `phase` shifts the clock so that demos side by side do not type in step.
class KavrelloTypedLines : public QWidget {
    Q_OBJECT
public:
    struct DrawnLine {
        int index;
        // The characters shown (grapheme clusters, not code units).
        QString text;
        bool caret;
        bool operator==(const DrawnLine&) const = default;
    };

    KavrelloTypedLines(QStringList lines, double charInterval, double hold, double phase, QWidget* parent = nullptr);

    // The lines drawn at `seconds` since 1 January 2001 (UTC). A non-positive interval or cycle
    // draws every line in full without a caret.
    static QList<DrawnLine> frame(const QStringList& lines, double charInterval, double hold, double phase, double seconds);
    // Now, in seconds since 1 January 2001 (UTC).
    static double referenceSeconds();
    // The number of user-perceived characters.
    static int characterCount(const QString& text);

    const QStringList& lines() const { return lines_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QStringList lines_;
    double charInterval_;
    double hold_;
    double phase_;
    QFont font_;
    QTimer* timer_;
};

// A dark mock-up window, `width` by `height`, three coloured dots in its 28-point title bar and
// `content` below it. Dark in both schemes.
class KavrelloDemoWindow : public QWidget {
    Q_OBJECT
public:
    KavrelloDemoWindow(int width, int height, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

// Two terminal panes side by side: a dev server starting, and a commit.
class KavrelloPanesDemo : public KavrelloDemoWindow {
    Q_OBJECT
public:
    explicit KavrelloPanesDemo(QWidget* parent = nullptr);
};

// Workspace tabs, a terminal running tests, and the command palette floating over them.
class KavrelloPaletteDemo : public KavrelloDemoWindow {
    Q_OBJECT
public:
    explicit KavrelloPaletteDemo(QWidget* parent = nullptr);

    struct Entry {
        QString icon;
        QString name;
        QString hint;
    };
    static const QList<Entry>& entries();
    // The palette's chord where the keyboard is after the tour: a terminal's.
    static QString chord();
    QWidget* paletteCard() const { return card_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* card_;
};

// The closing step's picture: a checkmark on a disc.
class KavrelloReadyHero : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloReadyHero(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One feature of a step in a capsule: a symbol and a short text.
class KavrelloFeaturePill : public QWidget {
    Q_OBJECT
public:
    KavrelloFeaturePill(QString icon, QString text, QWidget* parent = nullptr);

    const QString& icon() const { return icon_; }
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString text_;
    QFont font_;
};

} // namespace Kavrello
