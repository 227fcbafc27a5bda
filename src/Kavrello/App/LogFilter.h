#pragma once

#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace Kavrello {

// Qt's own messages pass through the application's logging rules before they reach standard
// error. Font shaping warnings ("OpenType support missing for …", which Qt repeats for every
// font it tries and every text it shapes in a script no installed font covers) are said once per
// script, as a warning of the "tolva.fonts" category; the repeats go to that category at debug
// level, off unless the rules turn it on (QT_LOGGING_RULES="tolva.fonts.debug=true"). Everything
// else is passed on unchanged.
class LogFilter {
public:
    // Installs the filter in front of the message handler in place; call once, early in main.
    static void install();

    static const QLoggingCategory& fontsCategory();
    // Whether a message is one of Qt's font shaping warnings.
    static bool isFontShapingWarning(const QString& message);
    // The script number a font shaping warning names; none when it names none.
    static std::optional<int> shapingWarningScript(const QString& message);
};

} // namespace Kavrello
