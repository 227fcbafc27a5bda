#pragma once

#include <QObject>
#include <QSet>

#include <functional>

class QTimer;

namespace Kavrello {

class BrailleSpinner;

// The one 100 ms timer behind every spinner of the process. It runs only while a spinner is on
// screen (shown, in a window that is not minimised) and repaints spinners only when the frame,
// read from the wall clock, changes. Main thread only.
class BrailleSpinnerClock : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 100;

    static BrailleSpinnerClock& shared();

    // Ten frames, U+280B … U+280F, all spinners on the same one.
    static QChar frame(int index);
    // Whole tenths of a second since the epoch, modulo 10. The 2001 epoch gives the same index:
    // the two epochs lie a whole number of seconds apart.
    static int frameIndex(qint64 msecsSinceEpoch);
    int currentFrameIndex() const;

    bool isRunning() const;
    int visibleSpinnerCount() const { return int(visible_.size()); }
    // Tests and the benchmark read a clock of their own.
    void setWallClock(std::function<qint64()> msecsSinceEpoch);

    void setVisible(BrailleSpinner* spinner, bool visible);

    // One timer tick (the timer's body).
    void advance();

private:
    BrailleSpinnerClock();

    QSet<BrailleSpinner*> visible_;
    QTimer* timer_;
    std::function<qint64()> wallClock_;
    int lastFrame_ = -1;
};

} // namespace Kavrello
