#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Terminal {

// Follows one pane's command event file: reads only what was appended since it last looked and
// reports each line. Lines: "S;" command (a command started), "F;" seconds ";" status ";" command
// or "F;" seconds ";" command (a command finished; the "F;" may be left out). Lines already in the
// file when the monitor starts are never reported. Main thread only; the file is watched through
// the shared inotify reader (IN_MODIFY).
class TerminalCommandEventMonitor {
public:
    struct Started {
        QString command;
        bool operator==(const Started&) const = default;
    };
    struct Finished {
        std::int64_t durationSeconds = 0;
        std::optional<std::int64_t> status;
        QString command;
        bool operator==(const Finished&) const = default;
    };
    using Line = std::variant<Started, Finished>;

    // Appended bytes are read in chunks of this size.
    static constexpr qint64 readChunkBytes = 64 * 1024;
    // At most this much of a line is held while its break is still to come; a line that grows
    // past it is dropped up to its break. The shell hooks write lines of about a hundred bytes.
    static constexpr qsizetype maximumLineBytes = 64 * 1024;

    // None when the file cannot be opened or watched.
    static std::unique_ptr<TerminalCommandEventMonitor> create(const QString& path);
    ~TerminalCommandEventMonitor();

    TerminalCommandEventMonitor(const TerminalCommandEventMonitor&) = delete;
    TerminalCommandEventMonitor& operator=(const TerminalCommandEventMonitor&) = delete;

    std::function<void(std::int64_t durationSeconds, std::optional<std::int64_t> status, const QString& command)> onEvent;
    std::function<void(const QString& command)> onStarted;

    // Reads and reports what was appended; the watch calls it.
    void readNewEvents();
    // Stops watching; no more reports.
    void cancel();
    bool isCancelled() const { return watch_ < 0; }

    const QString& path() const { return path_; }
    std::uint64_t offset() const { return offset_; }

    // One line of the file; none for a line that fits no form.
    static std::optional<Line> parseLine(QStringView line);

private:
    TerminalCommandEventMonitor(QString path, int watch, std::uint64_t offset);
    void dispatch(const QByteArray& bytes);

    QString path_;
    int watch_ = -1;
    // The process's watches that `watch_` belongs to; they end with the application.
    QPointer<QObject> watches_;
    std::uint64_t offset_ = 0;
};

} // namespace Terminal
