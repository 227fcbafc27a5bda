/*
 * Checks a server's readiness requirements against a workspace root and sorts the unmet ones into
 * blocking and advisory issues. A requirement first has its condition tested to see whether it
 * applies, then its probe. Both look at one snapshot of the root's top-level names and at the file
 * system, while executable probes go through the process resolver, so they follow the same search
 * as a launch. The asynchronous form runs the synchronous one on a pool thread.
 */
#include "LSPInfrastructure/LanguageServerReadinessProber.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

namespace LSPInfrastructure {

using namespace LSPDomain;

namespace {

struct RootView {
    QString root;
    QStringList listing;

    bool matches(const QString& pattern) const
    {
        if (pattern.startsWith(u'*')) {
            const QString suffix = pattern.mid(1);
            return std::any_of(listing.begin(), listing.end(), [&](const QString& name) { return name.endsWith(suffix); });
        }
        const QString path = root + u'/' + pattern;
        // The link test lets a dangling link count as present, which exists alone would deny.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    }
};

QStringList list(const QString& folder)
{
    // Hidden names are included, so a folder holding just a dot file is not empty. A missing
    // folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool holds(const LanguageServerReadinessCondition& condition, const RootView& view)
{
    using Kind = LanguageServerReadinessCondition::Kind;
    // Groups recurse. An empty anyOf does not hold, while an empty allOf does.
    switch (condition.kind) {
    case Kind::always: return true;
    case Kind::rootContains: return view.matches(condition.pattern);
    case Kind::rootLacks: return !view.matches(condition.pattern);
    case Kind::anyOf:
        return std::any_of(condition.conditions.begin(), condition.conditions.end(), [&](const auto& c) { return holds(c, view); });
    case Kind::allOf:
        return std::all_of(condition.conditions.begin(), condition.conditions.end(), [&](const auto& c) { return holds(c, view); });
    }
    return false;
}

bool met(const LanguageServerReadinessProbe& probe, const RootView& view, const LanguageServerProcessResolver& resolver,
    const LanguageServerDescriptor* descriptor, const QUrl& root)
{
    using Kind = LanguageServerReadinessProbe::Kind;
    switch (probe.kind) {
    case Kind::fileExists: return view.matches(probe.value);
    case Kind::anyFileExists:
        return std::any_of(probe.patterns.begin(), probe.patterns.end(), [&](const QString& p) { return view.matches(p); });
    case Kind::directoryNonEmpty: {
        const QString path = view.root + u'/' + probe.value;
        return QFileInfo(path).isDir() && !list(path).isEmpty();
    }
    case Kind::executableOnPATH: return resolver.findExecutable(probe.value).has_value();
    // Without a descriptor there is no server to look for, so the probe is unmet.
    case Kind::serverExecutableResolvable: return descriptor && resolver.resolveExecutable(*descriptor, root).has_value();
    }
    return false;
}

} // namespace

const LanguageServerProcessResolver& LanguageServerReadinessProber::resolver() const
{
    if (resolver_)
        return *resolver_;
    // Built once, on first use, and kept for the life of the process, so a search path that
    // changes later is not noticed here.
    static const LanguageServerProcessResolver process;
    return process;
}

QFuture<LanguageServerReadinessReport> LanguageServerReadinessProber::probe(const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    if (descriptor.readinessRequirements.empty())
        return QtFuture::makeReadyFuture(LanguageServerReadinessReport::empty());
    auto promise = std::make_shared<QPromise<LanguageServerReadinessReport>>();
    promise->start();
    auto future = promise->future();
    // A copy goes into the task, so this prober may be destroyed before the probe ends.
    LanguageServerReadinessProber self = *this;
    QThreadPool::globalInstance()->start([self, promise, descriptor, workspaceRoot] {
        promise->addResult(self.probeSync(descriptor, workspaceRoot));
        promise->finish();
    });
    return future;
}

LanguageServerReadinessReport LanguageServerReadinessProber::probeSync(const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    if (descriptor.readinessRequirements.empty())
        return LanguageServerReadinessReport::empty();
    const QString root = QDir::cleanPath(workspaceRoot.toLocalFile());
    const RootView view { root, list(root) };
    const QUrl rootURL = QUrl::fromLocalFile(root);
    QSet<QString> claimed;
    LanguageServerReadinessReport report;
    for (const auto& requirement : descriptor.readinessRequirements) {
        // The first requirement that applies claims its id, even when its probe is met. If two
        // share an id and the first applies, the second is skipped; if the first does not apply,
        // the id stays free and the second gets its turn. The order in the descriptor therefore
        // matters.
        if (claimed.contains(requirement.id) || !holds(requirement.appliesWhen, view))
            continue;
        claimed.insert(requirement.id);
        if (met(requirement.probe, view, resolver(), &descriptor, rootURL))
            continue;
        LanguageServerReadinessIssue issue(requirement);
        // Any severity other than advisory blocks.
        if (requirement.severity == LanguageServerReadinessSeverity::advisory)
            report.advisories.push_back(std::move(issue));
        else
            report.blocking.push_back(std::move(issue));
    }
    return report;
}

bool LanguageServerReadinessProber::isSatisfied(const LanguageServerReadinessProbe& probe, const QUrl& workspaceRoot) const
{
    // This probe needs a descriptor, which this call does not have, so the answer is false before
    // any folder is read.
    if (probe.kind == LanguageServerReadinessProbe::Kind::serverExecutableResolvable)
        return false;
    const QString root = workspaceRoot.toLocalFile();
    return met(probe, RootView { root, list(root) }, resolver(), nullptr, workspaceRoot);
}

} // namespace LSPInfrastructure
