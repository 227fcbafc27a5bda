#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace Shell {

class ShellChromeButton;
class ShellChromeMenuButton;
class ShellToolbarView;
class ToolbarPill;

// A ready toolbar for an explorer-style window: open folder, back and forward, a title pill and
// search on the leading side; a layout menu and the three panel toggles on the trailing side; the
// space between moves the window. It keeps no state: the caller owns the panels and the actions.
class ExplorerDomainToolbar : public QWidget {
    Q_OBJECT
public:
    struct Configuration {
        QString title;
        std::function<void()> onOpenFolder;
        std::function<void()> onBack;
        std::function<void()> onForward;
        bool canBack = false;
        bool canForward = false;
        std::function<void()> onToggleLeft;
        std::function<void()> onToggleRight;
        std::function<void()> onToggleBottom;
        bool leftVisible = false;
        bool rightVisible = false;
        bool bottomVisible = false;
    };

    explicit ExplorerDomainToolbar(Configuration configuration, QWidget* parent = nullptr);

    // Updates every button in place.
    void configure(Configuration configuration);

    ShellToolbarView* band() const { return band_; }
    ShellChromeButton* openFolderButton() const { return openFolder_; }
    ShellChromeButton* backButton() const { return back_; }
    ShellChromeButton* forwardButton() const { return forward_; }
    ToolbarPill* titlePill() const { return pill_; }
    ShellChromeButton* searchButton() const { return search_; }
    ShellChromeMenuButton* layoutMenuButton() const { return layoutMenu_; }
    ShellChromeButton* leftToggle() const { return toggleLeft_; }
    ShellChromeButton* rightToggle() const { return toggleRight_; }
    ShellChromeButton* bottomToggle() const { return toggleBottom_; }

private:
    void call(const std::function<void()> Configuration::* action) const;

    Configuration configuration_;
    ShellToolbarView* band_;
    ShellChromeButton* openFolder_;
    ShellChromeButton* back_;
    ShellChromeButton* forward_;
    ToolbarPill* pill_;
    ShellChromeButton* search_;
    ShellChromeMenuButton* layoutMenu_;
    ShellChromeButton* toggleLeft_;
    ShellChromeButton* toggleRight_;
    ShellChromeButton* toggleBottom_;
};

} // namespace Shell
