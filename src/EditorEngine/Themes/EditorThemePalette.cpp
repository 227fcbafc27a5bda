/*
 * Completes palettes from a theme's own colours and defines the four built-in ones. Every built-in
 * palette passes only the required colours to make(), which fills in the other twelve. The results
 * are kept in function-local statics and handed out by value, so a caller can change its copy
 * without affecting later reads. Named colours stay unresolved inside a palette, which lets the
 * default diff backgrounds follow the light or dark state.
 */
#include "EditorEngine/Themes/EditorThemePalette.h"

namespace EditorEngine {

// With no further colours given, the twelve results match the derivations in EditorTheme, so such
// a palette reads the same through either type.
EditorThemePalette EditorThemePalette::make(const Required& r, const Further& f)
{
    // Fills only the base part; the twelve members of the palette itself start out as default
    // colours and are all assigned below.
    EditorThemePalette p { r };
    p.propertyColor = f.propertyColor.value_or(r.functionColor);
    p.variableColor = f.variableColor.value_or(r.textForeground);
    // Falls back to the palette's result, not to the required text colour, so a supplied variable
    // colour carries over to parameters. This line must stay after the variable colour.
    p.parameterColor = f.parameterColor.value_or(p.variableColor);
    p.operatorColor = f.operatorColor.value_or(r.keywordColor);
    p.constantColor = f.constantColor.value_or(r.numberColor);
    p.punctuationColor = f.punctuationColor.value_or(r.textForeground);
    // Needs the property colour settled first: a supplied property colour also becomes the
    // attribute colour, otherwise both end up as the function colour.
    p.attributeColor = f.attributeColor.value_or(p.propertyColor);
    p.diffInsertedLineBackground = f.diffInsertedLineBackground.value_or(EditorColor(SystemColor::green).withAlpha(0.16));
    p.diffRemovedLineBackground = f.diffRemovedLineBackground.value_or(EditorColor(SystemColor::red).withAlpha(0.16));
    // The alpha is replaced, not multiplied: default green goes from 0.16 to 0.3, not to 0.048. A
    // supplied line colour keeps its hue here but loses its own alpha.
    p.diffInsertedTextBackground = f.diffInsertedTextBackground.value_or(p.diffInsertedLineBackground.withAlpha(0.3));
    p.diffRemovedTextBackground = f.diffRemovedTextBackground.value_or(p.diffRemovedLineBackground.withAlpha(0.3));
    // Starts from the removed line colour, not the removed text colour, so supplying only the
    // latter leaves the block unchanged.
    p.diffDeletionBlockBackground = f.diffDeletionBlockBackground.value_or(p.diffRemovedLineBackground.withAlpha(0.2));
    return p;
}

namespace {

// Shortens the tables below; the palette's static functions find it unqualified because the
// palette has no rgb member of its own.
EditorColor rgb(double r, double g, double b, double a = 1)
{
    return EditorColor::rgb(r, g, b, a);
}

} // namespace

// Each palette is built once (thread-safe static initialisation); every read is a copy.
EditorThemePalette EditorThemePalette::tokyoNight()
{
    // Caret and function names share one blue, and breakpoints and errors one red. The derived
    // operator colour is the keyword purple and the constant colour the number orange.
    static const EditorThemePalette palette = make({
        .editorBackground = rgb(0.095, 0.106, 0.176),
        .gutterBackground = rgb(0.073, 0.082, 0.135),
        .currentLineHighlight = rgb(0.169, 0.196, 0.318, 0.55),
        .textForeground = rgb(0.753, 0.792, 0.961),
        .lineNumberColor = rgb(0.353, 0.396, 0.596, 0.9),
        .commentColor = rgb(0.337, 0.373, 0.533),
        .keywordColor = rgb(0.733, 0.604, 0.969),
        .stringColor = rgb(0.62, 0.824, 0.545),
        .numberColor = rgb(1, 0.62, 0.478),
        .functionColor = rgb(0.478, 0.678, 0.996),
        .typeColor = rgb(0.49, 0.808, 0.937),
        .insertionPointColor = rgb(0.478, 0.678, 0.996),
        .selectionColor = rgb(0.196, 0.29, 0.529, 0.82),
        .breakpointColor = rgb(0.969, 0.463, 0.557),
        .diagnosticErrorColor = rgb(0.969, 0.463, 0.557),
        .diagnosticWarningColor = rgb(0.878, 0.686, 0.412),
        .foldingIndicatorColor = rgb(0.529, 0.584, 0.824, 0.82),
    });
    return palette;
}

EditorThemePalette EditorThemePalette::catppuccinMocha()
{
    // Current line and selection use the same colour and differ only in alpha, 0.45 against 0.88;
    // line numbers are the comment colour at 0.9. Change such pairs together to keep them matched.
    static const EditorThemePalette palette = make({
        .editorBackground = rgb(0.118, 0.11, 0.161),
        .gutterBackground = rgb(0.094, 0.086, 0.125),
        .currentLineHighlight = rgb(0.302, 0.275, 0.4, 0.45),
        .textForeground = rgb(0.804, 0.839, 0.957),
        .lineNumberColor = rgb(0.431, 0.455, 0.596, 0.9),
        .commentColor = rgb(0.431, 0.455, 0.596),
        .keywordColor = rgb(0.796, 0.651, 0.969),
        .stringColor = rgb(0.651, 0.89, 0.631),
        .numberColor = rgb(0.98, 0.703, 0.529),
        .functionColor = rgb(0.537, 0.706, 0.98),
        .typeColor = rgb(0.58, 0.886, 0.835),
        .insertionPointColor = rgb(0.961, 0.761, 0.906),
        .selectionColor = rgb(0.302, 0.275, 0.4, 0.88),
        .breakpointColor = rgb(0.953, 0.545, 0.659),
        .diagnosticErrorColor = rgb(0.953, 0.545, 0.659),
        .diagnosticWarningColor = rgb(0.976, 0.886, 0.686),
        .foldingIndicatorColor = rgb(0.651, 0.678, 0.839, 0.82),
    });
    return palette;
}

EditorThemePalette EditorThemePalette::githubLight()
{
    // Line numbers and folding marks are the comment grey at alpha 0.8 and 0.78, so they look
    // lighter than comments on the white background.
    static const EditorThemePalette palette = make({
        .editorBackground = rgb(1, 1, 1),
        .gutterBackground = rgb(0.965, 0.973, 0.984),
        .currentLineHighlight = rgb(0.839, 0.89, 0.984, 0.46),
        .textForeground = rgb(0.141, 0.161, 0.188),
        .lineNumberColor = rgb(0.357, 0.408, 0.471, 0.8),
        .commentColor = rgb(0.357, 0.408, 0.471),
        .keywordColor = rgb(0.812, 0.271, 0.518),
        .stringColor = rgb(0.033, 0.38, 0.153),
        .numberColor = rgb(0.584, 0.298, 0),
        .functionColor = rgb(0.404, 0.224, 0.718),
        .typeColor = rgb(0.051, 0.439, 0.616),
        .insertionPointColor = rgb(0.035, 0.314, 0.678),
        .selectionColor = rgb(0.643, 0.792, 1, 0.55),
        .breakpointColor = rgb(0.812, 0.188, 0.188),
        .diagnosticErrorColor = rgb(0.812, 0.188, 0.188),
        .diagnosticWarningColor = rgb(0.722, 0.439, 0),
        .foldingIndicatorColor = rgb(0.357, 0.408, 0.471, 0.78),
    });
    return palette;
}

EditorThemePalette EditorThemePalette::solarizedLight()
{
    // The current line is the gutter colour at alpha 0.72, which places it between the editor
    // background and the gutter. Warnings share the type colour, and the caret shares the function
    // colour.
    static const EditorThemePalette palette = make({
        .editorBackground = rgb(0.992, 0.965, 0.89),
        .gutterBackground = rgb(0.933, 0.91, 0.835),
        .currentLineHighlight = rgb(0.933, 0.91, 0.835, 0.72),
        .textForeground = rgb(0.396, 0.482, 0.514),
        .lineNumberColor = rgb(0.576, 0.631, 0.631, 0.82),
        .commentColor = rgb(0.576, 0.631, 0.631),
        .keywordColor = rgb(0.522, 0.6, 0),
        .stringColor = rgb(0.165, 0.631, 0.596),
        .numberColor = rgb(0.827, 0.212, 0.51),
        .functionColor = rgb(0.149, 0.545, 0.824),
        .typeColor = rgb(0.71, 0.537, 0),
        .insertionPointColor = rgb(0.149, 0.545, 0.824),
        .selectionColor = rgb(0.514, 0.58, 0.588, 0.28),
        .breakpointColor = rgb(0.863, 0.196, 0.184),
        .diagnosticErrorColor = rgb(0.863, 0.196, 0.184),
        .diagnosticWarningColor = rgb(0.71, 0.537, 0),
        .foldingIndicatorColor = rgb(0.576, 0.631, 0.631, 0.8),
    });
    return palette;
}

} // namespace EditorEngine
