/*
 * Turns the loosely typed value a page script posted into one of two checked messages, so a caller
 * never sees a half-filled one. The body must be a map whose "type" is a string; the branch for
 * that type then checks its own field and gives nothing at a mismatch.
 */
#include "EditorUI/MarkdownWeb/MarkdownScriptMessage.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace EditorUI {

std::optional<MarkdownScriptMessage> MarkdownScriptMessage::parse(const QVariant& body)
{
    if (body.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = body.toMap();
    const QVariant type = map.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;
    if (type.toString() == u"openLink") {
        const QVariant url = map.value(QStringLiteral("url"));
        if (url.typeId() != QMetaType::QString)
            return std::nullopt;
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid() || parsed.isEmpty())
            return std::nullopt;
        return MarkdownScriptMessage { OpenLink { parsed } };
    }
    if (type.toString() == u"scroll") {
        const QVariant y = map.value(QStringLiteral("y"));
        switch (y.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            break;
        default:
            return std::nullopt;
        }
        const double value = y.toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        // An offset of -12.5 is reported as 0.
        return MarkdownScriptMessage { Scroll { std::max(value, 0.0) } };
    }
    return std::nullopt;
}

} // namespace EditorUI
