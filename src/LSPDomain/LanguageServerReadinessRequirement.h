#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace LSPDomain {

enum class LanguageServerReadinessSeverity { blocking, advisory };

// Whether a requirement applies to a project. A pattern is a path relative to the root, or, when
// it starts with "*", any entry directly in the root whose name ends with the rest.
struct LanguageServerReadinessCondition {
    enum class Kind { always, rootContains, rootLacks, anyOf, allOf };
    Kind kind = Kind::always;
    QString pattern;
    std::vector<LanguageServerReadinessCondition> conditions;

    static LanguageServerReadinessCondition always() { return {}; }
    static LanguageServerReadinessCondition rootContains(QString pattern) { return { Kind::rootContains, std::move(pattern), {} }; }
    static LanguageServerReadinessCondition rootLacks(QString pattern) { return { Kind::rootLacks, std::move(pattern), {} }; }
    static LanguageServerReadinessCondition anyOf(std::vector<LanguageServerReadinessCondition> list) { return { Kind::anyOf, {}, std::move(list) }; }
    static LanguageServerReadinessCondition allOf(std::vector<LanguageServerReadinessCondition> list) { return { Kind::allOf, {}, std::move(list) }; }
    bool operator==(const LanguageServerReadinessCondition&) const = default;
};

// Whether an applicable requirement is met.
struct LanguageServerReadinessProbe {
    enum class Kind { fileExists, anyFileExists, directoryNonEmpty, serverExecutableResolvable, executableOnPATH };
    Kind kind = Kind::serverExecutableResolvable;
    QString value; // the pattern, relative path or executable name
    QStringList patterns; // anyFileExists

    static LanguageServerReadinessProbe fileExists(QString pattern) { return { Kind::fileExists, std::move(pattern), {} }; }
    static LanguageServerReadinessProbe anyFileExists(QStringList patterns) { return { Kind::anyFileExists, {}, std::move(patterns) }; }
    static LanguageServerReadinessProbe directoryNonEmpty(QString path) { return { Kind::directoryNonEmpty, std::move(path), {} }; }
    static LanguageServerReadinessProbe serverExecutableResolvable() { return {}; }
    static LanguageServerReadinessProbe executableOnPATH(QString name) { return { Kind::executableOnPATH, std::move(name), {} }; }
    bool operator==(const LanguageServerReadinessProbe&) const = default;
};

// One command of a remedy of several steps; skipped when `skipIf` is met at run time.
struct LanguageServerRemediationStep {
    std::optional<LanguageServerReadinessProbe> skipIf;
    QString executable;
    QStringList arguments; // "{xcodeproj}" and "{scheme}" are filled in when run
    bool operator==(const LanguageServerRemediationStep&) const = default;
};

// A remedy the user can ask for; every case has a title.
struct LanguageServerRemediation {
    enum class Kind { runCommand, runCommands, createFile, instructions };
    Kind kind = Kind::instructions;
    QString title;
    QString executable; // runCommand
    QStringList arguments; // runCommand
    std::vector<LanguageServerRemediationStep> steps; // runCommands
    QString relativePath; // createFile
    QString contents; // createFile
    QString detail; // instructions

    static LanguageServerRemediation runCommand(QString title, QString executable, QStringList arguments)
    {
        return { Kind::runCommand, std::move(title), std::move(executable), std::move(arguments), {}, {}, {}, {} };
    }
    static LanguageServerRemediation runCommands(QString title, std::vector<LanguageServerRemediationStep> steps)
    {
        return { Kind::runCommands, std::move(title), {}, {}, std::move(steps), {}, {}, {} };
    }
    static LanguageServerRemediation createFile(QString title, QString relativePath, QString contents)
    {
        return { Kind::createFile, std::move(title), {}, {}, {}, std::move(relativePath), std::move(contents), {} };
    }
    static LanguageServerRemediation instructions(QString title, QString detail)
    {
        return { Kind::instructions, std::move(title), {}, {}, {}, {}, {}, std::move(detail) };
    }
    bool operator==(const LanguageServerRemediation&) const = default;
};

// One rule of one server. Several rules may share an id; only the first that applies counts.
struct LanguageServerReadinessRequirement {
    QString id;
    QString title;
    QString explanation;
    LanguageServerReadinessSeverity severity = LanguageServerReadinessSeverity::advisory;
    LanguageServerReadinessCondition appliesWhen;
    LanguageServerReadinessProbe probe;
    std::optional<LanguageServerRemediation> remediation;
    bool operator==(const LanguageServerReadinessRequirement&) const = default;
};

// A requirement that applies and is not met.
struct LanguageServerReadinessIssue {
    QString requirementID;
    QString title;
    QString explanation;
    LanguageServerReadinessSeverity severity = LanguageServerReadinessSeverity::advisory;
    std::optional<LanguageServerRemediation> remediation;

    LanguageServerReadinessIssue() = default;
    LanguageServerReadinessIssue(QString requirementID, QString title, QString explanation,
        LanguageServerReadinessSeverity severity, std::optional<LanguageServerRemediation> remediation)
        : requirementID(std::move(requirementID)), title(std::move(title)), explanation(std::move(explanation)),
          severity(severity), remediation(std::move(remediation))
    {
    }
    explicit LanguageServerReadinessIssue(const LanguageServerReadinessRequirement& requirement)
        : LanguageServerReadinessIssue(requirement.id, requirement.title, requirement.explanation, requirement.severity,
            requirement.remediation)
    {
    }
    const QString& id() const { return requirementID; }
    bool operator==(const LanguageServerReadinessIssue&) const = default;
};

struct LanguageServerReadinessReport {
    std::vector<LanguageServerReadinessIssue> blocking;
    std::vector<LanguageServerReadinessIssue> advisories;

    static const LanguageServerReadinessReport& empty()
    {
        static const LanguageServerReadinessReport report;
        return report;
    }
    bool operator==(const LanguageServerReadinessReport&) const = default;
};

} // namespace LSPDomain
