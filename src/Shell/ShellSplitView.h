#pragma once

#include <QPointer>
#include <QSplitter>

#include <functional>
#include <optional>

namespace Shell {

class ShellSplitHandle;

// Two panes side by side (horizontal: leading left) or stacked (vertical: leading on top) with a
// 1-point hairline between them in the shell's divider colour, grabbed by a wider band.
//
// The ratio is the leading pane's share of the length beside the divider, always between 0.15
// and 0.85. The initial ratio (the bound one when there is a binding) is applied once the view
// has a size, retried on later turns while the pane minimums keep it more than 0.01 away (at most
// eight times). With a binding, only the user's drags write it (when it moved by more than 0.001)
// and report it; resizes of the window only keep the last ratio up to date, and a bound value
// further than 0.005 from the divider moves the divider. Without one, every pane resize reports
// its ratio. A report within 0.005 of the previous one is dropped.
class ShellSplitView : public QSplitter {
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };

    struct RatioBinding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    struct Configuration {
        Axis axis = Axis::horizontal;
        double minLeading = 0;
        double minTrailing = 0;
        double initialRatio = 0.5;
        std::optional<RatioBinding> ratio;
        std::function<void(double)> onRatioChange;
    };

    static constexpr double minimumRatio = 0.15;
    static constexpr double maximumRatio = 0.85;
    static constexpr int dividerThickness = 1;

    static double clampRatio(double ratio);

    ShellSplitView(Configuration configuration, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr);

    // New values for the same view: a new axis re-applies the initial ratio from scratch; else a
    // bound ratio is followed.
    void configure(Configuration configuration);
    const Configuration& configuration() const { return configuration_; }

    // New content for a pane; the panes themselves stay.
    void setLeadingContent(QWidget* content);
    void setTrailingContent(QWidget* content);

    // The leading pane's share now (0 before the view has a length).
    double currentRatio() const;
    bool didApplyInitial() const { return didApplyInitial_; }
    int initialApplyRetryCount() const { return retryCount_; }
    std::optional<double> lastNotifiedRatio() const { return lastNotifiedRatio_; }
    bool isUserInteractingWithDivider() const { return userInteracting_; }

protected:
    QSplitterHandle* createHandle() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ShellSplitHandle;
    class Pane;

    double length() const;
    double available() const { return length() - dividerThickness; }
    double leadingLength() const;
    double applyRatio(double ratio);
    double constrained(double position) const;
    void applyInitialRatio();
    void scheduleInitialRatio();
    void report(double ratio);
    void panesResized();
    void followBoundRatio();
    void dividerPressed();
    void dividerReleased();

    Configuration configuration_;
    Pane* leadingPane_;
    Pane* trailingPane_;
    bool didApplyInitial_ = false;
    bool waitingForLayout_ = false;
    bool isApplying_ = false;
    int retryCount_ = 0;
    std::optional<double> lastNotifiedRatio_;
    bool userInteracting_ = false;
};

// A 1-point divider line in the shell's divider colour: vertical (1 wide, height free) or
// horizontal (1 high, width free).
class ShellSurfaceDivider : public QWidget {
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };
    explicit ShellSurfaceDivider(Axis axis, QWidget* parent = nullptr);

    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Shell
