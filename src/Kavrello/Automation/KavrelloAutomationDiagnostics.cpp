/*
 * Holds the close question, last toast and toast count in one process-wide object, whose setters
 * ignore an equal value and otherwise store before they emit, so a slot on the signal already
 * reads the new state.
 */
#include "Kavrello/Automation/KavrelloAutomationDiagnostics.h"

namespace Kavrello {

KavrelloAutomationDiagnostics& KavrelloAutomationDiagnostics::shared()
{
    // Kept for the life of the process.
    static auto* diagnostics = new KavrelloAutomationDiagnostics;
    return *diagnostics;
}

void KavrelloAutomationDiagnostics::setCloseConfirmation(const QString& text)
{
    if (closeConfirmation_ == text)
        return;
    closeConfirmation_ = text;
    Q_EMIT changed();
}

void KavrelloAutomationDiagnostics::setLastToast(const QString& text)
{
    if (lastToast_ == text)
        return;
    lastToast_ = text;
    Q_EMIT changed();
}

void KavrelloAutomationDiagnostics::setVisibleToastCount(int count)
{
    if (visibleToastCount_ == count)
        return;
    visibleToastCount_ = count;
    Q_EMIT changed();
}

} // namespace Kavrello
