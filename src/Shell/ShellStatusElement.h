#pragma once

#include <QString>
#include <QWidget>

namespace Shell {

// One value published for interface tests: an invisible 1 × 1 widget that an accessibility
// reader finds by its identifier. Qt's AT-SPI bridge carries no accessible identifier, so the
// identifier is the element's accessible name, and its text the description (and the value, for
// the elements that expose one). Setting the same text again changes nothing. Main thread only.
class ShellStatusElement : public QWidget {
    Q_OBJECT
public:
    ShellStatusElement(const QString& identifier, const QString& text, bool exposesValue, QWidget* parent = nullptr);

    const QString& identifier() const { return identifier_; }
    const QString& text() const { return text_; }
    bool exposesValue() const { return exposesValue_; }
    // False when the text was already this.
    bool setText(const QString& text);

private:
    QString identifier_;
    QString text_;
    bool exposesValue_;
};

} // namespace Shell
