#include "Terminal/TerminalPastePlan.h"

namespace Terminal {

TerminalPastePlan TerminalPastePlan::make(const std::optional<QString>& payload, bool confirmSwitchedOff,
    bool bracketedPasteMode, bool canConfirm, const std::optional<QString>& plainText)
{
    if (payload) {
        if (payload->isEmpty())
            return { Action::nothing, {}, 0 };
        return { Action::typePayload, *payload, 1 };
    }
    if (confirmSwitchedOff || bracketedPasteMode || !canConfirm || !plainText)
        return { Action::enginePaste, {}, 1 };
    const int lines = lineCount(*plainText);
    if (lines > 1)
        return { Action::confirm, *plainText, lines };
    return { Action::enginePaste, {}, 1 };
}

int TerminalPastePlan::lineCount(QStringView text)
{
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (text[i] == QLatin1Char('\n')) {
            ++lines;
        }
    }
    return lines;
}

QByteArray TerminalPastePlan::bytesToSend(const QString& text, bool bracketedPasteMode)
{
    if (!bracketedPasteMode)
        return text.toUtf8();
    return QByteArray("\x1b[200~") + text.toUtf8() + QByteArray("\x1b[201~");
}

} // namespace Terminal
