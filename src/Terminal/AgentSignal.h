#pragma once

#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace Terminal {

// One agent signal: the body of a terminal notification titled "tolva://agent", taken apart.
// Bodies are program output (a `cat` of a file, a remote shell), so parsing never fails: what
// cannot be read is left out. Pure: nothing here touches the system.
struct AgentSignal {
    // The notification title that marks an agent signal (exact, case-sensitive).
    static constexpr QStringView title = u"tolva://agent";
    // Longer bodies are dropped whole: a program must not stall the window or fill memory with
    // signals.
    static constexpr qsizetype maximumBodyBytes = 64 * 1024;

    // "kind=<name>": which agent tool runs in the pane.
    struct KindReport {
        QString name;
        bool operator==(const KindReport&) const = default;
    };

    // "<word>[<sep><fields>]" with <sep> U+001F or "|".
    struct StateReport {
        QString word;
        // Everything after the first separator, as it came.
        QString fieldsText;
        // key → value, parsed only when the fields text holds "="; keys and values trimmed of
        // spaces and tabs, later keys replacing earlier ones.
        QMap<QString, QString> fields;

        // A field present with a non-empty value.
        std::optional<QString> nonEmpty(const QString& key) const;
        // "reason=<reason>[ <summary>]" when a reason is given; empty when other fields are; the
        // raw fields text when none could be read.
        QString waitingDetail() const;
        bool operator==(const StateReport&) const = default;
    };

    // A waiting detail read back: what the agent waits for, and the message to show.
    struct Awaiting {
        QString reason;
        QString message;
        // The agent waits for the user's next message; otherwise it asks for permission.
        bool waitsForReply = false;
        bool operator==(const Awaiting&) const = default;
    };

    std::variant<KindReport, StateReport> report;

    // None when the body is over `maximumBodyBytes` of UTF-8.
    static std::optional<AgentSignal> parse(QStringView body);
    static Awaiting readAwaiting(const QString& waitingDetail);
    // The body for a log line: U+001F as "‹US›", other C0 characters as "‹XX›" (upper-case hex).
    static QString printable(QStringView body);
    // The fields as a log line shows them: ["key": "value", ...] in key order.
    static QString printable(const QMap<QString, QString>& fields);

    bool operator==(const AgentSignal&) const = default;
};

} // namespace Terminal
