/*
 * Parses a report file into its folder, session and signal bodies, and picks the pane they belong
 * to. Both steps work purely on their arguments; the caller collects the panes and delivers the
 * bodies. Folders on both sides pass through cleanFolder, so they compare as equal text however
 * they were written.
 */
#include "Terminal/AgentReportRouting.h"

#include "Terminal/AgentSignal.h"

#include <QDir>

namespace Terminal::AgentReportRouting {

namespace {

constexpr QByteArrayView cwdKey = "cwd=";
constexpr QByteArrayView start = "\x1b]777;notify;tolva://agent;";

// A folder as paths are compared: absolute and clean; empty for a relative one.
QString cleanFolder(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

} // namespace

std::optional<ChannelReport> parse(QByteArrayView bytes)
{
    ChannelReport report;
    qsizetype at = 0;
    if (bytes.startsWith(cwdKey)) {
        qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            end = bytes.size();
        report.cwd = cleanFolder(QString::fromUtf8(bytes.sliced(cwdKey.size(), end - cwdKey.size())));
        at = end;
    }
    while (true) {
        const qsizetype found = bytes.indexOf(start, at);
        if (found < 0)
            break;
        const qsizetype bodyStart = found + start.size();
        const qsizetype end = bytes.indexOf('\a', bodyStart);
        // A signal without its closing BEL ends the scan; those before it are kept.
        if (end < 0)
            break;
        const QString body = QString::fromUtf8(bytes.sliced(bodyStart, end - bodyStart));
        // Moved on before the body is judged, so a rejected body is skipped and not found again.
        at = end + 1;
        const std::optional<AgentSignal> signal = AgentSignal::parse(body);
        if (!signal)
            continue;
        // State reports set endsTurn until one names a session; that one settles both values.
        if (const auto* state = std::get_if<AgentSignal::StateReport>(&signal->report); state && report.session.isEmpty()) {
            report.session = state->nonEmpty(QStringLiteral("session")).value_or(QString());
            report.endsTurn = state->word == u"done" || state->word == u"failed";
        }
        report.bodies.append(body);
    }
    if (report.session.isEmpty() || report.bodies.isEmpty())
        return std::nullopt;
    return report;
}

std::optional<TerminalDomain::TerminalPaneID> route(const ChannelReport& report, const QList<PaneAgents>& panes)
{
    const auto only = [](const QList<const PaneAgents*>& fits) -> std::optional<TerminalDomain::TerminalPaneID> {
        return fits.size() == 1 ? std::optional(fits.front()->pane) : std::nullopt;
    };
    QList<const PaneAgents*> named;
    QList<const PaneAgents*> inFolder;
    QList<const PaneAgents*> inFolderWithoutSession;
    for (const PaneAgents& pane : panes) {
        bool started = false;
        bool works = false;
        for (const AgentProcess& agent : pane.agents) {
            // Matches a whole argument, so an ID inside a longer argument does not count.
            started = started || agent.arguments.contains(report.session);
            works = works || (!report.cwd.isEmpty() && cleanFolder(agent.cwd) == report.cwd);
        }
        if (pane.agents.isEmpty())
            continue;
        if (started || pane.session == report.session)
            named.append(&pane);
        else if (works) {
            inFolder.append(&pane);
            if (pane.session.isEmpty())
                inFolderWithoutSession.append(&pane);
        }
    }
    // Stronger evidence decides alone: two panes naming the session give none, without falling
    // back to the folder.
    if (!named.isEmpty())
        return only(named);
    if (!inFolderWithoutSession.isEmpty())
        return only(inFolderWithoutSession);
    // Here the panes in the folder all have another session. A single one still gets a "working"
    // report, but not "done", which would end its own session's turn.
    return report.endsTurn ? std::nullopt : only(inFolder);
}

} // namespace Terminal::AgentReportRouting
