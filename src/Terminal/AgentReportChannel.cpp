/*
 * Turns files that finish arriving in a private folder into agent signals for one pane. The
 * constructor prepares the folder, the inotify watch and the notifier, in that order. When the
 * kernel wakes the notifier, its slot drains the events into file names, readReports takes the
 * bytes and deletes the files, and deliver matches them against the live panes and the agent
 * processes /proc shows on their terminals. An empty folder_ means that setup did not finish, so
 * readReports and the destructor test it before they touch the disk.
 */
#include "Terminal/AgentReportChannel.h"

#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "Terminal/TerminalProcessesRegistry.h"
#include "Terminal/TerminalShellIntegration.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace Terminal {

namespace {

// Twice a signal's limit, with room for several signals of one report.
constexpr qsizetype maximumReportBytes = 2 * 64 * 1024;
// Compared whole with the last component of the /proc/<pid>/exe target, so an agent run as a
// script shows its interpreter here and does not match.
const QStringList agentPrograms { QStringLiteral("codex") };

// Bounded by a limit instead of the file's size, because files in /proc report a size of 0. A
// process that ended meanwhile gives an empty array.
QByteArray readText(const QString& path, qsizetype limit)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(limit) : QByteArray();
}

// The terminal's device number as /proc/<pid>/stat writes it; 0 when it cannot be read.
unsigned long terminalNumber(int masterDescriptor)
{
    std::array<char, 128> name {};
    struct stat info {};
    if (masterDescriptor < 0 || ptsname_r(masterDescriptor, name.data(), name.size()) != 0 || ::stat(name.data(), &info) != 0)
        return 0;
    const unsigned long major = ::major(info.st_rdev);
    const unsigned long minor = ::minor(info.st_rdev);
    // The kernel's layout: the low eight bits of the minor number, the major from bit 8, the rest
    // of the minor from bit 20. Major 136 with minor 300 gives 44 + 34816 + 1048576 = 1083436.
    return (minor & 0xff) | (major << 8) | ((minor & ~0xffUL) << 12);
}

// The file's bytes when it is this user's regular file (never through a link); the file is removed.
std::optional<QByteArray> takeReport(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened before the unlink, so the contents stay readable once the name is gone. O_NONBLOCK
    // keeps a FIFO under that name from hanging the main thread, and O_NOFOLLOW makes the open
    // fail on a symbolic link.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::unlink(native.constData());
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> bytes;
    // Asked of the descriptor, not the path, so the answers hold for the very file that is read. A
    // report over the limit is dropped whole, not cut.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_size <= maximumReportBytes) {
        QByteArray read(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, size_t(read.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // The array was sized from fstat and left uninitialized; if the file gave fewer bytes, the
        // unfilled tail must not reach the parser.
        read.truncate(done);
        bytes = read;
    }
    ::close(fd);
    return bytes;
}

} // namespace

AgentReportChannel::AgentReportChannel(QObject* parent)
    : QObject(parent)
{
    const auto base = TerminalShellIntegration::baseDirectory();
    if (!base)
        return;
    const QString folder = *base + QStringLiteral("/agent-reports");
    if (!TerminalShellIntegration::ensurePrivateFolder(folder, geteuid()))
        return;
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        return;
    // IN_CLOSE_WRITE catches a file written in place, IN_MOVED_TO one written elsewhere and
    // renamed into the folder.
    if (inotify_add_watch(inotify_, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        ::close(inotify_);
        // Keeps the destructor from closing the same descriptor number a second time.
        inotify_ = -1;
        return;
    }
    // Set only once the watch stands; from here on the destructor empties and removes the folder.
    folder_ = folder;
    // Reports left by an earlier run are stale: their sessions may have moved on.
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(QFile::encodeName(folder_ + u'/' + name).constData());
    notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Only files their writer has closed: one still being written is read when it closes.
        alignas(inotify_event) std::array<char, 8192> events {};
        QStringList names;
        // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends.
        for (ssize_t n; (n = ::read(inotify_, events.data(), events.size())) > 0;) {
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
                // Events without a name, such as a queue overflow, have a len of 0.
                if (event->len > 0 && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0)
                    names.append(QFile::decodeName(event->name));
                // Records vary in size: a 16-byte header, then len bytes of name with its NUL
                // padding. A len of 16 moves on by 32.
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
        readReports(names);
    });
}

AgentReportChannel::~AgentReportChannel()
{
    if (inotify_ >= 0)
        ::close(inotify_);
    if (folder_.isEmpty())
        return;
    // rmdir takes only an empty folder, so the files go first; a subfolder is not listed here and
    // would make the folder stay.
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(QFile::encodeName(folder_ + u'/' + name).constData());
    ::rmdir(QFile::encodeName(folder_).constData());
}

void AgentReportChannel::readReports(const QStringList& names)
{
    // Checked again for each batch, since the folder may have been replaced after the constructor
    // checked it.
    if (folder_.isEmpty() || !TerminalShellIntegration::ensurePrivateFolder(folder_, geteuid()))
        return;
    for (const QString& name : names) {
        // A name must be a single path component; a slash could lead out of the folder.
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        if (const auto bytes = takeReport(folder_ + u'/' + name))
            deliver(*bytes);
    }
}

void AgentReportChannel::deliver(const QByteArray& bytes)
{
    const auto report = AgentReportRouting::parse(bytes);
    if (!report)
        return;
    QList<AgentReportRouting::PaneAgents> panes;
    // Runs parallel to panes: owners[i] holds the pane in panes[i], so both must be appended
    // together.
    QList<TerminalProcesses*> owners;
    for (TerminalProcesses* processes : TerminalProcessesRegistry::liveProcesses()) {
        for (const TerminalPaneID& pane : processes->paneIDs()) {
            const PasteTerminalView* view = processes->view(pane);
            if (view == nullptr)
                continue;
            // Walks /proc once for each pane that has a view, which is why the report is parsed
            // first.
            panes.append({ pane, processes->agents.agentSession.value(pane), agentProcessesOnTerminal(view->masterDescriptor()) });
            owners.append(processes);
        }
    }
    const auto pane = AgentReportRouting::route(*report, panes);
    if (!pane)
        return;
    for (qsizetype i = 0; i < panes.size(); ++i) {
        if (panes[i].pane != *pane)
            continue;
        for (const QString& body : report->bodies)
            owners[i]->agents.handleAgentSignal(*pane, body);
        return;
    }
}

QList<AgentReportRouting::AgentProcess> AgentReportChannel::agentProcessesOnTerminal(int masterDescriptor)
{
    QList<AgentReportRouting::AgentProcess> found;
    const unsigned long terminal = terminalNumber(masterDescriptor);
    if (terminal == 0)
        return found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QString process = QStringLiteral("/proc/") + pid;
        const QByteArray stat = readText(process + QStringLiteral("/stat"), 1024);
        // The fields after the name, which may hold anything, start after its last ") ".
        const qsizetype name = stat.lastIndexOf(") ");
        if (name < 0)
            continue;
        // Counted from the state letter: state, parent, group, session, terminal. In "812 (codex)
        // S 800 812 812 34817", fields[4] is 34817, which is major 136, minor 1.
        const QList<QByteArray> fields = stat.mid(name + 2).split(' ');
        if (fields.size() < 5 || fields[4].toULong() != terminal)
            continue;
        const QString executable = QFile::symLinkTarget(process + QStringLiteral("/exe"));
        if (!agentPrograms.contains(executable.section(u'/', -1)))
            continue;
        QStringList arguments;
        for (const QByteArray& argument : readText(process + QStringLiteral("/cmdline"), 64 * 1024).split('\0'))
            arguments.append(QString::fromLocal8Bit(argument));
        // A server started by hand in a pane does have that pane's terminal, so the terminal test
        // alone would let it through.
        if (arguments.contains(QStringLiteral("app-server")))
            continue;
        found.append({ QFile::symLinkTarget(process + QStringLiteral("/cwd")), arguments });
    }
    return found;
}

} // namespace Terminal
