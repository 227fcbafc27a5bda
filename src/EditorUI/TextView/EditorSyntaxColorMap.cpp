#include "EditorUI/TextView/EditorSyntaxColorMap.h"

namespace EditorUI {

using Kind = EditorDomain::EditorSyntaxTokenKind;

QColor EditorSyntaxColorMap::color(Kind kind, const EditorEngine::EditorTheme& theme)
{
    switch (kind) {
    case Kind::keyword:
    case Kind::heading:
        return theme.keywordColor();
    case Kind::string:
        return theme.stringColor();
    case Kind::number:
        return theme.numberColor();
    case Kind::type:
        return theme.typeColor();
    case Kind::property:
        return theme.propertyColor();
    case Kind::function:
    case Kind::link:
        return theme.functionColor();
    case Kind::comment:
        return theme.commentColor();
    case Kind::plain:
        return theme.textForeground();
    case Kind::variable:
        return theme.variableColor();
    case Kind::parameter:
        return theme.parameterColor();
    case Kind::operator_:
        return theme.operatorColor();
    case Kind::constant:
        return theme.constantColor();
    case Kind::punctuation:
        return theme.punctuationColor();
    case Kind::attribute:
        return theme.attributeColor();
    }
    return theme.textForeground();
}

} // namespace EditorUI
