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
    // Any line break runs what stands before it at once: a single line that ends in one asks too.
    if (!plainText->contains(QLatin1Char('\n')) && !plainText->contains(QLatin1Char('\r')))
        return { Action::enginePaste, {}, 1 };
    return { Action::confirm, *plainText, lineCount(*plainText) };
}

int TerminalPastePlan::lineCount(QStringView text)
{
    int breaks = 0;
    bool endsInBreak = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        endsInBreak = text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n');
        if (!endsInBreak)
            continue;
        ++breaks;
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    // A final line break ends the last line rather than starting another.
    return endsInBreak ? breaks : breaks + 1;
}

QByteArray TerminalPastePlan::bytesToSend(const QString& text, bool bracketedPasteMode)
{
    if (!bracketedPasteMode)
        return text.toUtf8();
    return QByteArray("\x1b[200~") + text.toUtf8() + QByteArray("\x1b[201~");
}

} // namespace Terminal
