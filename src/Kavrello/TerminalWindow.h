#pragma once

#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

namespace Marrowick {
class LocalProcessTerminalView;
}

namespace Shell {
class ShellHeaderSegment;
}

namespace Kavrello {

struct LoginShell;

// A content window with one terminal running a program under the shell's title band, which moves
// the window; it reopens where it was last, its title follows the program's title, and it closes
// when the program ends.
class TerminalWindow : public QWidget, public Marrowick::LocalProcessTerminalViewDelegate {
    Q_OBJECT
public:
    static constexpr int initialColumns = 80;
    static constexpr int initialRows = 25;
    static constexpr int titleBandHeight = 34;

    explicit TerminalWindow(QWidget* parent = nullptr);

    Marrowick::LocalProcessTerminalView& terminalView() const { return *view_; }
    Shell::ShellHeaderSegment& titleBand() const { return *titleBand_; }
    // Starts the program in the terminal (call once the window is shown, so it starts at the
    // window's size).
    void start(const LoginShell& shell);

    void sizeChanged(Marrowick::LocalProcessTerminalView& source, std::int64_t newCols, std::int64_t newRows) override;
    void setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title) override;
    void hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source,
        const std::optional<std::string>& directory) override;
    void processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode) override;

private:
    Shell::ShellHeaderSegment* titleBand_ = nullptr;
    Marrowick::LocalProcessTerminalView* view_ = nullptr;
};

} // namespace Kavrello
