#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QKeyEvent;
class QObject;

namespace Marrowick {

class TerminalView;

// The edit and find commands a terminal view answers (copy, paste, select all, find), their
// chords, and which of them are available now.
class EditCommands {
public:
    enum class UserInterfaceAction : std::uint8_t { copy, paste, selectAll, performFindPanelAction, performTextFinderAction };
    // A control that asks whether its command is available: the command (none for a control
    // with no command), its tag (which find command) and a description for diagnostic lines.
    struct UserInterfaceItem {
        std::optional<UserInterfaceAction> action;
        std::int64_t tag = 0;
        std::string description;
    };
    // Tags of the find commands.
    static constexpr std::int64_t showFindInterfaceTag = 1;
    static constexpr std::int64_t nextMatchTag = 2;
    static constexpr std::int64_t previousMatchTag = 3;
    static constexpr std::int64_t setSearchStringTag = 7;
    static constexpr std::int64_t hideFindInterfaceTag = 11;
    // Dynamic property of a QAction that names its UserInterfaceAction (an int); its data() is
    // the tag.
    static constexpr const char* userInterfaceActionProperty = "marrowickUserInterfaceAction";
    static UserInterfaceItem userInterfaceItem(const QAction& action);

    // Makes the view's actions: Ctrl+Shift+C, Ctrl+Shift+V, Ctrl+Shift+A and Ctrl+Shift+F (a
    // focused terminal keeps every plain Ctrl key for the program).
    explicit EditCommands(TerminalView& view);
    ~EditCommands();
    EditCommands(const EditCommands&) = delete;
    EditCommands& operator=(const EditCommands&) = delete;

    bool validateUserInterfaceItem(const UserInterfaceItem& item) const;
    // Find commands chosen by a QAction's tag (its data()); any other sender is ignored.
    void performFindPanelAction(QObject* sender);
    void performTextFinderAction(QObject* sender);
    // Enables each action as validateUserInterfaceItem says.
    void updateEditActions();
    // The key is the chord of one of these commands, available now or not.
    bool ownsChord(const QKeyEvent& event) const;

    QAction* copyAction() const { return copyAction_; }
    QAction* pasteAction() const { return pasteAction_; }
    QAction* selectAllAction() const { return selectAllAction_; }
    QAction* findAction() const { return findAction_; }

private:
    TerminalView& view_;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* findAction_ = nullptr;
};

} // namespace Marrowick
