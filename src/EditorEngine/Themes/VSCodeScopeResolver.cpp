/*
 * Flattens a theme's token rules into selector and colour entries once, at construction, then
 * answers each lookup by a linear scan of them. Entries keep the order of the rules, and ties
 * depend on that.
 */
#include "EditorEngine/Themes/VSCodeScopeResolver.h"

#include "EditorEngine/Themes/VSCodeThemeParser.h"

namespace EditorEngine {

VSCodeScopeResolver::VSCodeScopeResolver(const std::vector<VSCodeTokenColor>& tokenColors)
{
    for (const VSCodeTokenColor& tokenColor : tokenColors) {
        if (!tokenColor.settings || !tokenColor.settings->foreground)
            continue;
        const std::optional<QColor> color = VSCodeThemeParser::color(*tokenColor.settings->foreground);
        if (!color)
            continue;
        if (tokenColor.scopes.isEmpty()) {
            defaultForeground_ = color;
            continue;
        }
        for (const QString& scope : tokenColor.scopes) {
            const QStringList pieces = scope.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // "source.js string.quoted" leaves "string.quoted", so ancestor scopes put no
            // condition on a match.
            const QString selector = pieces.isEmpty() ? scope : pieces.last();
            if (!selector.isEmpty())
                entries_.push_back({ selector, *color });
        }
    }
}

std::optional<QColor> VSCodeScopeResolver::color(const QStringList& candidateScopes) const
{
    for (const QString& candidate : candidateScopes) {
        const Entry* best = nullptr;
        for (const Entry& entry : entries_) {
            // The dot test stops "string" from matching "stringent", while "constant" still
            // matches "constant.numeric".
            const bool matches = candidate == entry.selector
                || (candidate.size() > entry.selector.size() && candidate.startsWith(entry.selector)
                    && candidate.at(entry.selector.size()) == QLatin1Char('.'));
            // The strict comparison keeps the earlier entry when lengths are equal.
            if (matches && (!best || entry.selector.size() > best->selector.size()))
                best = &entry;
        }
        if (best)
            return best->color;
    }
    return std::nullopt;
}

} // namespace EditorEngine
