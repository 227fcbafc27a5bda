#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace Terminal {

// Which pane has its find bar open, and the last query a search ran for; one for the whole
// application. Setters notify only on a real change. Main thread only.
class TerminalFindController : public QObject {
    Q_OBJECT
public:
    static TerminalFindController& shared();

    const std::optional<QString>& activePaneID() const { return activePaneID_; }
    void setActivePaneID(const std::optional<QString>& pane);
    const QString& lastQuery() const { return lastQuery_; }
    void setLastQuery(const QString& query);

Q_SIGNALS:
    void activePaneIDChanged();
    void lastQueryChanged();

private:
    std::optional<QString> activePaneID_;
    QString lastQuery_;
};

} // namespace Terminal
