// The least a terminal built as tolva is does for a keystroke, timed beside tolva by
// TolvaTypingLatency as the floor of that design on the machine: a Qt Widgets window on xcb (Qt
// reads X events on a thread of its own), the key written to a pseudo-terminal on the main thread,
// the echo read on a reader thread and handed to the main thread, the changed cells painted with
// QPainter and flushed by Qt's backing store. Nothing else: no scrollback, no colours, no OpenGL,
// and only the control sequences the benchmark's programs print. With --read-on-main the echo is
// read on the main thread instead (a socket notifier on the pty), to tell what the reader thread's
// hand-over costs.
//
// Usage: TypingFloorProbe [--read-on-main] -- program [arguments...]

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The same two numbers size the grid, the window and the pseudo-terminal that main() opens, so the
// program lays its output out for exactly the cells held here.
constexpr int cols = 80;
constexpr int rows = 24;
constexpr int margin = 10;

// The grid, caret and parser fields are touched on the main thread only: the reader thread passes
// its bytes on as a queued feed() call, and the notifier reads them on the main thread to begin
// with. That is why none of them has a lock.
class Probe final : public QWidget {
public:
    Probe(int master, bool readOnMain) : master_(master), grid_(rows, QString(cols, QLatin1Char(' ')))
    {
        setWindowTitle(QStringLiteral("TolvaBenchProbe"));
        font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_.setPixelSize(14);
        const QFontMetrics metrics(font_);
        cellWidth_ = metrics.horizontalAdvance(QLatin1Char('M'));
        cellHeight_ = metrics.height();
        ascent_ = metrics.ascent();
        // With this attribute Qt does not clear the area before a paint, so paintEvent() has to
        // fill the whole rectangle it is given.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        resize(cols * cellWidth_ + 2 * margin, rows * cellHeight_ + 2 * margin);
        if (readOnMain) {
            // The notifier's read runs on the main thread, where a blocking read would hold up the
            // window. With O_NONBLOCK a wake-up that finds nothing gives EAGAIN, which the handler
            // lets pass.
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
            notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] {
                char buffer[65536];
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0)
                    feed(std::string(buffer, static_cast<size_t>(n)));
                else if (n == 0 || errno != EAGAIN)
                    QCoreApplication::quit();
            });
        } else {
            reader_ = std::thread([this] { readLoop(); });
        }
    }

    ~Probe() override
    {
        stopping_ = true;
        ::close(master_);
        if (reader_.joinable())
            reader_.detach();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QByteArray text = event->text().toUtf8();
        // A modifier pressed alone has no text and sends nothing. Nothing is drawn here either: a
        // character shows only once its echo comes back through feed().
        if (!text.isEmpty())
            (void)!::write(master_, text.constData(), static_cast<size_t>(text.size()));
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(30, 30, 30));
        painter.setFont(font_);
        painter.setPen(QColor(220, 220, 220));
        // Only rows that touch the exposed rectangle are drawn. With cells 16 pixels high, a
        // rectangle from y 42 to 57 gives (42 - 10) / 16 = 2 and (57 - 10) / 16 = 2, so row 2
        // alone.
        const int first = std::max(0, (event->rect().top() - margin) / cellHeight_);
        const int last = std::min(rows - 1, (event->rect().bottom() - margin) / cellHeight_);
        for (int r = first; r <= last; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (grid_[r][c] != QLatin1Char(' '))
                    painter.drawText(QPointF(margin + c * cellWidth_, margin + r * cellHeight_ + ascent_), QString(grid_[r][c]));
            }
        }
        // The caret comes last because it covers a cell the loop may already have drawn, and
        // repeats that cell's character in the background colour.
        const QRect caret = cellRect(row_, col_);
        painter.fillRect(caret, QColor(220, 220, 220));
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QPointF(caret.left(), caret.top() + ascent_), QString(grid_[row_][col_]));
    }

private:
    QRect cellRect(int r, int c) const { return QRect(margin + c * cellWidth_, margin + r * cellHeight_, cellWidth_, cellHeight_); }

    void readLoop()
    {
        std::vector<char> buffer(65536);
        while (!stopping_) {
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                // End of file or an error, such as the EIO Linux gives once the program has closed
                // its side, ends the application. The call is queued because this is not the main
                // thread.
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return;
            }
            // The lambda owns a copy of the bytes, since the next read overwrites the buffer,
            // perhaps before the main thread gets to them. Queued calls run in the order they were
            // posted, so the output stays in order.
            QMetaObject::invokeMethod(this, [this, bytes = std::string(buffer.data(), static_cast<size_t>(n))] { feed(bytes); },
                Qt::QueuedConnection);
        }
    }

    // Applies one chunk of output to the grid and requests a single repaint for it. The parser
    // state outlives the call, so a sequence split between two reads, ESC [ in one and K in the
    // next, is still understood.
    void feed(const std::string& bytes)
    {
        // The caret's old cell is always repainted, or a moved caret would leave its block behind.
        QRect dirty = cellRect(row_, col_);
        for (const char byte : bytes) {
            const auto c = static_cast<unsigned char>(byte);
            switch (state_) {
            case State::ground:
                if (c == 0x1b) {
                    state_ = State::escape;
                } else if (c == '\r') {
                    col_ = 0;
                } else if (c == '\n') {
                    // On the last row the text scrolls: the top row is dropped, a blank one is
                    // added, row_ stays at 23 and the whole window is dirty. The column is left
                    // alone, as only a carriage return resets it.
                    if (row_ == rows - 1) {
                        grid_.erase(grid_.begin());
                        grid_.push_back(QString(cols, QLatin1Char(' ')));
                        dirty = rect();
                    } else {
                        ++row_;
                    }
                } else if (c == '\b') {
                    col_ = std::max(0, col_ - 1);
                } else if (c >= 0x20 && c < 0x80 && c != 0x7f) {
                    // Bytes from 0x80 up reach no branch and leave no cell. There is no wrapping:
                    // at column 79 the caret stays put and the next character replaces the last
                    // one.
                    grid_[row_][col_] = QLatin1Char(static_cast<char>(c));
                    dirty |= cellRect(row_, col_);
                    col_ = std::min(cols - 1, col_ + 1);
                }
                break;
            case State::escape:
                if (c == '[') {
                    state_ = State::csi;
                    parameter_ = 0;
                } else {
                    state_ = c == ']' ? State::osc : State::ground;
                }
                break;
            case State::osc:
                // The text of the sequence is skipped. It ends at BEL or at the backslash of ESC
                // \, whose ESC is passed over in this state like any other byte.
                if (c == 0x07 || c == '\\')
                    state_ = State::ground;
                break;
            case State::csi:
                if (c >= '0' && c <= '9') {
                    // Digits add up from the left: for ESC [ 1 2 C the value goes 1, then 1 * 10 +
                    // 2 = 12, and C moves the caret 12 columns.
                    parameter_ = parameter_ * 10 + (c - '0');
                } else if (c >= 0x40 && c <= 0x7e) {
                    state_ = State::ground;
                    const int count = std::max(1, parameter_);
                    // The test uses parameter_ and not count, which is at least 1: for K, zero or
                    // no number means erase to the end of the line.
                    if (c == 'K' && parameter_ == 0) {
                        for (int i = col_; i < cols; ++i)
                            grid_[row_][i] = QLatin1Char(' ');
                        dirty |= cellRect(row_, col_).united(cellRect(row_, cols - 1));
                    } else if (c == 'C') {
                        col_ = std::min(cols - 1, col_ + count);
                    } else if (c == 'D') {
                        col_ = std::max(0, col_ - count);
                    } else if (c == 'P') {
                        // The cells to the right move left and blanks refill the row. Each row
                        // must keep exactly 80 characters, because painting and erasing index it
                        // by column. At column 70 a count of 20 is cut to 10.
                        grid_[row_].remove(col_, std::min(count, cols - col_));
                        grid_[row_] = grid_[row_].leftJustified(cols, QLatin1Char(' '));
                        dirty |= cellRect(row_, col_).united(cellRect(row_, cols - 1));
                    }
                }
                break;
            }
        }
        update(dirty | cellRect(row_, col_));
    }

    enum class State { ground, escape, csi, osc };

    int master_;
    std::vector<QString> grid_;
    QFont font_;
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    int row_ = 0;
    int col_ = 0;
    State state_ = State::ground;
    int parameter_ = 0;
    std::atomic<bool> stopping_ { false };
    std::thread reader_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool readOnMain = first < argc && std::string(argv[first]) == "--read-on-main";
    if (readOnMain)
        ++first;
    if (first < argc && std::string(argv[first]) == "--")
        ++first;
    if (first >= argc)
        return 2;
    winsize size {};
    size.ws_row = rows;
    size.ws_col = cols;
    int master = -1;
    // The fork comes before QApplication exists, so the child inherits no X connection and no Qt
    // threads.
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0)
        return 1;
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    // The program's arguments are not Qt's.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Probe probe(master, readOnMain);
    probe.show();
    const int result = app.exec();
    // The child may have exited already, but its process number stays reserved until waitpid()
    // collects it, so the signal cannot reach another process.
    kill(child, SIGHUP);
    waitpid(child, nullptr, 0);
    return result;
}
