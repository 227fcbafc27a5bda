/*
 * Defines the colours of the plain dark and light themes. Each constructor passes one complete set
 * to FixedEditorTheme, which stores it. Entries given as a SystemColor stay names, so they can
 * change with the application's light or dark state even though the chosen theme does not.
 */
#include "EditorEngine/Themes/DarkEditorTheme.h"
#include "EditorEngine/Themes/LightEditorTheme.h"

namespace EditorEngine {

// The highlight is white at alpha 0.04, which lifts the 0.105 background only to about 0.14. The
// folding marks get alpha 0.7 in place of whatever alpha the desktop colour has.
DarkEditorTheme::DarkEditorTheme()
    : FixedEditorTheme({
          .editorBackground = EditorColor::rgb(0.105, 0.105, 0.112),
          .gutterBackground = EditorColor::rgb(0.082, 0.082, 0.087),
          .currentLineHighlight = EditorColor::white(1, 0.04),
          .textForeground = EditorColor::rgb(0.9, 0.89, 0.86),
          .lineNumberColor = EditorColor::white(0.6, 0.7),
          .commentColor = EditorColor::rgb(0.58, 0.6, 0.64),
          .keywordColor = EditorColor::rgb(1, 0.58, 0.24),
          .stringColor = EditorColor::rgb(0.58, 0.78, 0.58),
          .numberColor = EditorColor::rgb(0.68, 0.58, 0.78),
          .functionColor = EditorColor::rgb(0.58, 0.68, 0.88),
          .typeColor = EditorColor::rgb(0.78, 0.68, 0.58),
          .insertionPointColor = SystemColor::controlAccent,
          .selectionColor = EditorColor::rgb(0.18, 0.33, 0.62, 0.72),
          .breakpointColor = SystemColor::red,
          .diagnosticErrorColor = SystemColor::red,
          .diagnosticWarningColor = SystemColor::orange,
          .foldingIndicatorColor = EditorColor(SystemColor::secondaryLabel).withAlpha(0.7),
      })
{
}

// Black at alpha 0.03 darkens the 0.98 background to about 0.95 for the current line. The text
// colour is wrapped in QColor because Qt::black would otherwise need two user-defined conversions
// to become an EditorColor, and C++ applies only one implicitly.
LightEditorTheme::LightEditorTheme()
    : FixedEditorTheme({
          .editorBackground = EditorColor::white(0.98),
          .gutterBackground = EditorColor::white(0.92),
          .currentLineHighlight = EditorColor::white(0, 0.03),
          .textForeground = QColor(Qt::black),
          .lineNumberColor = EditorColor::white(0.4, 0.7),
          .commentColor = SystemColor::gray,
          .keywordColor = SystemColor::purple,
          .stringColor = SystemColor::green,
          .numberColor = SystemColor::blue,
          .functionColor = SystemColor::indigo,
          .typeColor = SystemColor::teal,
          .insertionPointColor = SystemColor::controlAccent,
          .selectionColor = EditorColor(SystemColor::selectedTextBackground).withAlpha(0.35),
          .breakpointColor = SystemColor::red,
          .diagnosticErrorColor = SystemColor::red,
          .diagnosticWarningColor = SystemColor::orange,
          .foldingIndicatorColor = SystemColor::secondaryLabel,
      })
{
}

} // namespace EditorEngine
