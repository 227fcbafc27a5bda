#pragma once

#include <QObject>
#include <QString>

namespace Kavrello {

// What the confirmations and toasts on screen publish for interface tests: which close question
// is up ("quit:<terminals>", "window:<workspaces>", "none"), the last toast or confirmation
// ("commandFinished:<title>", "confirmDelete:<count>", "confirmPaste:<lines>") and how many toast
// panels show. One for the process; setters notify only on a change. Main thread only.
class KavrelloAutomationDiagnostics : public QObject {
    Q_OBJECT
public:
    static KavrelloAutomationDiagnostics& shared();

    const QString& closeConfirmation() const { return closeConfirmation_; }
    void setCloseConfirmation(const QString& text);
    const QString& lastToast() const { return lastToast_; }
    void setLastToast(const QString& text);
    int visibleToastCount() const { return visibleToastCount_; }
    void setVisibleToastCount(int count);

Q_SIGNALS:
    void changed();

private:
    QString closeConfirmation_ = QStringLiteral("none");
    QString lastToast_ = QStringLiteral("none");
    int visibleToastCount_ = 0;
};

} // namespace Kavrello
