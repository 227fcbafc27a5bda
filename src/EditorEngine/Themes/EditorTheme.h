#pragma once

#include "EditorEngine/Themes/EditorColor.h"

#include <QColor>
#include <QRgba64>

#include <array>
#include <memory>

namespace EditorEngine {

// 29 colours, in a fixed order, that tell whether two themes look the same.
using EditorThemeSignature = std::array<QRgba64, 29>;

// The colours every editor surface draws with. Seventeen are the theme's own; the token and diff
// colours below derive from them for every theme alike and cannot be replaced. Colours are
// resolved against the application's light or dark state when read.
class EditorTheme {
public:
    virtual ~EditorTheme() = default;

    virtual QColor editorBackground() const = 0;
    virtual QColor gutterBackground() const = 0;
    virtual QColor currentLineHighlight() const = 0;
    virtual QColor textForeground() const = 0;
    virtual QColor lineNumberColor() const = 0;
    virtual QColor commentColor() const = 0;
    virtual QColor keywordColor() const = 0;
    virtual QColor stringColor() const = 0;
    virtual QColor numberColor() const = 0;
    virtual QColor functionColor() const = 0;
    virtual QColor typeColor() const = 0;
    virtual QColor insertionPointColor() const = 0;
    virtual QColor selectionColor() const = 0;
    virtual QColor breakpointColor() const = 0;
    virtual QColor diagnosticErrorColor() const = 0;
    virtual QColor diagnosticWarningColor() const = 0;
    virtual QColor foldingIndicatorColor() const = 0;

    QColor propertyColor() const { return functionColor(); }
    QColor attributeColor() const { return propertyColor(); }
    QColor variableColor() const { return textForeground(); }
    QColor parameterColor() const { return variableColor(); }
    QColor operatorColor() const { return keywordColor(); }
    QColor constantColor() const { return numberColor(); }
    QColor punctuationColor() const { return textForeground(); }
    QColor diffInsertedLineBackground() const;
    QColor diffRemovedLineBackground() const;
    QColor diffInsertedTextBackground() const;
    QColor diffRemovedTextBackground() const;
    QColor diffDeletionBlockBackground() const;

    EditorThemeSignature themeSignature() const;
};

using EditorThemeRef = std::shared_ptr<const EditorTheme>;

} // namespace EditorEngine
