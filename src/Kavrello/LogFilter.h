#pragma once

#include <QLoggingCategory>
#include <QString>

namespace Kavrello {

// Qt's own messages pass through the application's logging rules before they reach standard
// error. Font shaping warnings ("OpenType support missing for …", one per font family and script
// a line of text asks for) go to the "tolva.fonts" category at debug level, off unless the rules
// turn it on (QT_LOGGING_RULES="tolva.fonts.debug=true"); everything else is passed on unchanged.
class LogFilter {
public:
    // Installs the filter in front of the message handler in place; call once, early in main.
    static void install();

    static const QLoggingCategory& fontsCategory();
    // Whether a message is one of Qt's font shaping warnings.
    static bool isFontShapingWarning(const QString& message);
};

} // namespace Kavrello
