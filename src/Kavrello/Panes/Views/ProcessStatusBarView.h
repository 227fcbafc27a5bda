#pragma once

#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace Kavrello {

class StatusSegment;

// A pane's status bar: folder, branch, lines added and removed, and the pull request, each a
// segment that reports a click through its callback (a segment without one is disabled).
class ProcessStatusBarView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TerminalProcessDomain::TerminalActivityDTO dto;
        std::function<void()> onOpenFolder;
        std::function<void()> onOpenBranch;
        std::function<void()> onOpenDiff;
        std::function<void()> onOpenPR;
    };

    static constexpr int minimumHeight = 22;

    explicit ProcessStatusBarView(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    StatusSegment* folderSegment() const { return folder_; }
    // Null while hidden.
    StatusSegment* branchSegment() const;
    StatusSegment* diffSegment() const;
    StatusSegment* pullRequestSegment() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
    StatusSegment* folder_;
    StatusSegment* branch_;
    StatusSegment* diff_;
    StatusSegment* pr_;
};

} // namespace Kavrello
