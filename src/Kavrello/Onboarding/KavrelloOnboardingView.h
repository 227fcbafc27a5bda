#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class QHBoxLayout;

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

class KavrelloFirstRunWindowSizer;
class KavrelloOnboardingCanvas;

// `standard` steps only inform; the `ready` step closes the tour.
enum class KavrelloOnboardingStepKind {
    standard,
    ready,
};

// The picture of a `standard` step.
enum class KavrelloOnboardingDemo {
    panes,
    palette,
    none,
};

struct KavrelloOnboardingFeature {
    // A system symbol's name.
    QString icon;
    QString text;
    bool operator==(const KavrelloOnboardingFeature&) const = default;
};

struct KavrelloOnboardingStep {
    QUuid id;
    KavrelloOnboardingStepKind kind;
    KavrelloOnboardingDemo demo;
    QString title;
    QString subtitle;
    QList<KavrelloOnboardingFeature> features;
};

// The tour's steps, built once per process.
const QList<KavrelloOnboardingStep>& onboardingSteps();
// The "step_name" the step is reported under.
QString onboardingStepName(const KavrelloOnboardingStep& step);

// The tour's buttons: label on the foreground colour, a trailing symbol or the Return badge.
class KavrelloOnboardingPrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Trailing {
        returnBadge,
        arrow,
    };

    KavrelloOnboardingPrimaryButton(const QString& text, Trailing trailing, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Trailing trailing_;
};

// The first-run tour that fills a main window until the user finishes it: three steps (split
// panes, the command palette, ready), moved through by Continue, the step dots and the keyboard
// (Left, Right, Return). The step shown is stored under "tolva.onboarding.step", so the tour
// resumes where it was left. Finishing calls `onFinish`; the tour never marks itself finished.
// Main thread only.
class KavrelloOnboardingView : public QWidget {
    Q_OBJECT
public:
    KavrelloOnboardingView(std::function<void()> onFinish, Settings::SettingsStore& settings, QWidget* parent = nullptr);
    ~KavrelloOnboardingView() override;

    // The stored index, as stored (it may lie outside the steps until the view comes on screen).
    int selectedIndex() const;
    // The stored index clamped to the steps: the step shown.
    int currentIndex() const;
    static int stepCount();

    // The next step, when there is one; never finishes the tour.
    void advance();
    // That step, when the index is one.
    void goToStep(int index);

    // A key filter on the application while the tour is on screen; only presses in the tour's own
    // window move it.
    void installTourKeyMonitor();
    void removeTourKeyMonitor();
    bool hasTourKeyMonitor() const { return keyMonitorInstalled_; }
    // Answers true when the press was taken by the tour. `receiver` is the widget it is sent to.
    bool handleTourKeyDown(QObject* receiver, const QKeyEvent& event);

    // "1 / 3".
    QString counterText() const;
    // Continue on `standard` steps, "Start using Tolva" on the last; the other is null.
    QAbstractButton* continueButton() const { return continueButton_; }
    QAbstractButton* finishButton() const { return finishButton_; }
    QList<QAbstractButton*> stepDots() const { return dots_; }
    // The step content's widget (replaced at each change of step).
    QWidget* stepContent() const { return content_; }
    KavrelloFirstRunWindowSizer* windowSizer() const { return sizer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setSelectedIndex(int index);
    // Rebuilds the counter, the step content, the dots and the actions for the stored index.
    void refresh();
    void reportStepViewed();
    QWidget* makeStepContent(const KavrelloOnboardingStep& step);
    void finish();

    std::function<void()> onFinish_;
    Settings::SettingsStore& settings_;
    KavrelloOnboardingCanvas* canvas_;
    KavrelloFirstRunWindowSizer* sizer_;
    QWidget* column_;
    QLabel* counter_;
    QWidget* contentSlot_;
    QWidget* content_ = nullptr;
    QWidget* dotRow_;
    QHBoxLayout* actions_;
    QList<QAbstractButton*> dots_;
    QAbstractButton* continueButton_ = nullptr;
    QAbstractButton* finishButton_ = nullptr;
    bool keyMonitorInstalled_ = false;
    bool didShow_ = false;
    // The index last shown, so a change made by another window redraws and reports once.
    int shownIndex_ = -1;
};

} // namespace Kavrello
