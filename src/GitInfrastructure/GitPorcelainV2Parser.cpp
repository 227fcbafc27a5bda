#include "GitInfrastructure/GitPorcelainV2Parser.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <QVarLengthArray>

#include "GitInfrastructure/GitOutputText.h"
#include "FileSystemDomain/NaturalOrder.h"
#include "Platform/AtomicFile.h"

namespace GitInfrastructure::GitPorcelainV2Parser {

using namespace GitDomain;

namespace {

using Fields = QVarLengthArray<QStringView, 11>;

// Splits at spaces into at most `count` fields, runs of spaces counting as one separator; the
// last field is the rest of the line after the one space that ends the field before it.
Fields splitFields(QStringView line, int count)
{
    Fields fields;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && fields.size() < count - 1) {
        while (i < size && line[i] == u' ')
            ++i;
        if (i >= size)
            return fields;
        qsizetype end = i;
        while (end < size && line[end] != u' ')
            ++end;
        fields.append(line.sliced(i, end - i));
        i = end + 1;
    }
    if (fields.size() == count - 1 && i < size)
        fields.append(line.sliced(i));
    return fields;
}

GitChangeStatus changeStatus(QChar code)
{
    switch (code.unicode()) {
    case u'A': return GitChangeStatus::added;
    case u'D': return GitChangeStatus::deleted;
    case u'R': return GitChangeStatus::renamed;
    case u'C': return GitChangeStatus::copied;
    case u'T': return GitChangeStatus::typeChanged;
    default: return GitChangeStatus::modified;
    }
}

GitConflictKind conflictKind(QStringView code)
{
    static const std::pair<const char16_t*, GitConflictKind> kinds[] = {
        {u"DD", GitConflictKind::bothDeleted}, {u"AU", GitConflictKind::addedByUs},    {u"UD", GitConflictKind::deletedByThem},
        {u"UA", GitConflictKind::addedByThem}, {u"DU", GitConflictKind::deletedByUs}, {u"AA", GitConflictKind::bothAdded},
        {u"UU", GitConflictKind::bothModified},
    };
    for (const auto& [text, kind] : kinds)
        if (code == QStringView(text))
            return kind;
    return GitConflictKind::unknown;
}

void applyHeader(QStringView line, GitRepository& repository)
{
    auto rest = [&](QStringView prefix) -> std::optional<QStringView> {
        if (!line.startsWith(prefix))
            return std::nullopt;
        return line.sliced(prefix.size());
    };
    if (auto oid = rest(u"# branch.oid ")) {
        repository.headCommit = oid->toString();
    } else if (auto head = rest(u"# branch.head ")) {
        repository.isDetached = *head == u"(detached)";
        repository.currentBranch = repository.isDetached ? std::nullopt : std::optional<QString>(head->toString());
    } else if (auto upstream = rest(u"# branch.upstream ")) {
        repository.upstream = upstream->toString();
    } else if (auto counts = rest(u"# branch.ab ")) {
        for (QStringView piece : counts->split(u' ', Qt::SkipEmptyParts)) {
            const auto number = [&] { return int(std::clamp<qint64>(GitOutputText::decimalInteger(piece.sliced(1)).value_or(0), 0, INT_MAX)); };
            if (piece.startsWith(u'+'))
                repository.ahead = number();
            else if (piece.startsWith(u'-'))
                repository.behind = number();
        }
    }
}

void appendChanges(QStringView code, QString path, std::optional<QString> oldPath, QList<GitChangedResource>& resources)
{
    if (code[0] != u'.')
        resources.append({path, oldPath, changeStatus(code[0]), GitResourceGroup::staged});
    if (code[1] != u'.')
        resources.append({std::move(path), std::move(oldPath), changeStatus(code[1]), GitResourceGroup::changes});
}

void ordinaryEntries(QStringView line, QList<GitChangedResource>& resources)
{
    const Fields fields = splitFields(line, 9);
    if (fields.size() < 9 || fields[1].size() != 2)
        return;
    appendChanges(fields[1], GitOutputText::path(fields[8]), std::nullopt, resources);
}

void renamedEntries(QStringView line, QList<GitChangedResource>& resources)
{
    const Fields fields = splitFields(line, 10);
    if (fields.size() < 10 || fields[1].size() != 2)
        return;
    // A quoted path writes its tabs as escapes, so the first tab parts the two paths.
    const QStringView paths = fields[9];
    const qsizetype tab = paths.indexOf(u'\t');
    QString path = GitOutputText::path(tab < 0 ? paths : paths.first(tab));
    std::optional<QString> oldPath;
    if (tab >= 0) {
        QStringView old = paths.sliced(tab + 1);
        if (const qsizetype next = old.indexOf(u'\t'); next >= 0)
            old = old.first(next);
        oldPath = GitOutputText::path(old);
    }
    appendChanges(fields[1], std::move(path), std::move(oldPath), resources);
}

void unmergedEntry(QStringView line, QList<GitChangedResource>& resources)
{
    const Fields fields = splitFields(line, 11);
    if (fields.size() < 11 || fields[1].size() != 2)
        return;
    const QStringView code = fields[1];
    const QString path = GitOutputText::path(fields[10]);
    GitConflict conflict{path, conflictKind(code), code.first(1).toString(), code.sliced(1).toString()};
    resources.append({path, std::nullopt, GitChangeStatus::conflict, GitResourceGroup::conflicts, 0, 0, std::move(conflict)});
}

} // namespace

GitStatusSnapshot parse(QStringView text, const QUrl& workspaceURL, const std::optional<QUrl>& rootURL)
{
    GitStatusSnapshot snapshot;
    snapshot.repository.workspaceURL = workspaceURL;
    snapshot.repository.rootURL = rootURL.value_or(workspaceURL);
    snapshot.repository.state = GitRepositoryState::active();
    // Listed paths are relative to the repository's top folder.
    QString root = rootURL.value_or(workspaceURL).toLocalFile();
    if (!root.endsWith(u'/'))
        root += u'/';
    // Most records give one resource; room for them up front spares the list from growing
    // (and moving every resource) as it fills.
    QList<GitChangedResource> records;
    records.reserve(text.count(u'\n') + 1);
    GitOutputText::forEachLine(text, [&](QStringView line) {
        if (line.size() < 2 || line[1] != u' ')
            return;
        switch (line[0].unicode()) {
        case u'#': applyHeader(line, snapshot.repository); break;
        case u'1': ordinaryEntries(line, records); break;
        case u'2': renamedEntries(line, records); break;
        case u'u': unmergedEntry(line, records); break;
        case u'?': {
            const QString path = GitOutputText::path(line.sliced(2));
            // A save under way, or one that ended since git looked: its temporary file goes within
            // moments and is no change of the user's. One a crash left behind stays listed: it is
            // the user's to see.
            if (!Platform::AtomicFile::isPassingTemporaryFile(QString(root + path)))
                records.append({path, std::nullopt, GitChangeStatus::untracked, GitResourceGroup::untracked});
            break;
        }
        default: break;
        }
    });

    // Sorted through indices, so the sort moves no resource. Each path's collation key is made
    // once: a sort compares every path many times, and comparing keys is a byte comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.push_back(i > 0 && records.at(i).path == records.at(i - 1).path ? keys.back() : FileSystemDomain::NaturalOrder::sortKey(records.at(i).path));
    std::vector<qsizetype> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const GitResourceGroup first = records.at(a).group;
        const GitResourceGroup second = records.at(b).group;
        if (first != second)
            return first < second;
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    // Put each resource in its place by following the permutation's cycles: no second list.
    for (qsizetype start = 0; start < qsizetype(order.size()); ++start) {
        qsizetype current = start;
        while (order[current] != start) {
            const qsizetype next = order[current];
            std::swap(records[current], records[next]);
            order[current] = current;
            current = next;
        }
        order[current] = current;
    }
    snapshot.resources = std::move(records);
    return snapshot;
}

} // namespace GitInfrastructure::GitPorcelainV2Parser
