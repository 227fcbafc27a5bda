#include "DomainCoding/KeyedDecoder.h"
#include "FileSystemDomain/NaturalOrder.h"
#include "WorkspaceIndexingDomain/LanguageCoding.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include <QJsonArray>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using EditorDomain::EditorLanguageIdentifier;
using FileSystemDomain::NaturalOrder::sortKey;

namespace WorkspaceIndexingDomain {

namespace {

template <typename T>
auto decoderOf()
{
    return [](const QJsonValue& value, const DomainCoding::CodingPath& path) { return T::fromJson(value, path); };
}

template <typename T>
QJsonArray arrayOf(const QList<T>& values)
{
    QJsonArray array;
    for (const T& value : values)
        array.append(value.toJson());
    return array;
}

template <typename T>
auto listDecoder()
{
    return [](const QJsonValue& value, const DomainCoding::CodingPath& path) {
        return DomainCoding::decodeArray<QList<T>>(value, path, decoderOf<T>());
    };
}

// Reorders `list` by the permutation `order` (indices into the old list).
template <typename T>
QList<T> permuted(const QList<T>& list, const std::vector<qsizetype>& order)
{
    QList<T> result;
    result.reserve(list.size());
    for (qsizetype index : order)
        result.append(list[index]);
    return result;
}

std::vector<qsizetype> identityOrder(qsizetype size)
{
    std::vector<qsizetype> order(static_cast<size_t>(size));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

} // namespace

DomainCoding::Decoded<EditorLanguageIdentifier> decodeLanguage(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    if (auto language = DomainCoding::fromRawValue<EditorLanguageIdentifier>(*text))
        return *language;
    return std::unexpected(DomainCoding::DecodingError::dataCorrupted(codingPath.toList(),
        u"Cannot initialize EditorLanguageIdentifier from invalid String value %1"_s.arg(*text)));
}

DomainCoding::Decoded<WorkspaceID> WorkspaceID::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    return WorkspaceID { *text };
}

QJsonObject WorkspaceDescriptor::toJson() const
{
    return { { u"id"_s, id.toJson() }, { u"displayName"_s, displayName }, { u"rootPath"_s, rootPath } };
}

DomainCoding::Decoded<WorkspaceDescriptor> WorkspaceDescriptor::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceDescriptor descriptor;
    descriptor.id = in.decode<WorkspaceID>(u"id", decoderOf<WorkspaceID>());
    descriptor.displayName = in.string(u"displayName");
    descriptor.rootPath = in.string(u"rootPath");
    return in.finish(std::move(descriptor));
}

WorkspaceIndexedFile::WorkspaceIndexedFile(QString absolutePath, QString relativePath, EditorLanguageIdentifier language, qint64 byteCount)
    : absolutePath(std::move(absolutePath))
    , relativePath(std::move(relativePath))
    , language(language)
    , byteCount(std::max<qint64>(0, byteCount))
{
}

QJsonObject WorkspaceIndexedFile::toJson() const
{
    return { { u"absolutePath"_s, absolutePath }, { u"relativePath"_s, relativePath }, { u"language"_s, DomainCoding::rawValue(language) },
        { u"byteCount"_s, byteCount } };
}

DomainCoding::Decoded<WorkspaceIndexedFile> WorkspaceIndexedFile::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexedFile file;
    file.absolutePath = in.string(u"absolutePath");
    file.relativePath = in.string(u"relativePath");
    file.language = in.decode<EditorLanguageIdentifier>(u"language", decodeLanguage);
    file.byteCount = in.integer(u"byteCount");
    return in.finish(std::move(file));
}

size_t qHash(const WorkspaceIndexedFile& file, size_t seed)
{
    return qHashMulti(seed, file.absolutePath, file.relativePath, static_cast<int>(file.language), file.byteCount);
}

WorkspaceSymbolLocation::WorkspaceSymbolLocation(QString absolutePath, QString relativePath, qint64 line, qint64 column)
    : absolutePath(std::move(absolutePath))
    , relativePath(std::move(relativePath))
    , line(std::max<qint64>(1, line))
    , column(std::max<qint64>(1, column))
{
}

QJsonObject WorkspaceSymbolLocation::toJson() const
{
    return { { u"absolutePath"_s, absolutePath }, { u"relativePath"_s, relativePath }, { u"line"_s, line }, { u"column"_s, column } };
}

DomainCoding::Decoded<WorkspaceSymbolLocation> WorkspaceSymbolLocation::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceSymbolLocation location;
    location.absolutePath = in.string(u"absolutePath");
    location.relativePath = in.string(u"relativePath");
    location.line = in.integer(u"line");
    location.column = in.integer(u"column");
    return in.finish(std::move(location));
}

size_t qHash(const WorkspaceSymbolLocation& location, size_t seed)
{
    return qHashMulti(seed, location.absolutePath, location.relativePath, location.line, location.column);
}

WorkspaceIndexedSymbol::WorkspaceIndexedSymbol(std::optional<QString> givenID, QString name, WorkspaceSymbolKind kind,
    EditorLanguageIdentifier language, WorkspaceSymbolLocation location)
    : name(std::move(name))
    , kind(kind)
    , language(language)
    , location(std::move(location))
{
    id = givenID ? std::move(*givenID)
                 : u"%1:%2:%3:%4"_s.arg(this->location.relativePath).arg(this->location.line).arg(this->location.column).arg(this->name);
}

QJsonObject WorkspaceIndexedSymbol::toJson() const
{
    return { { u"id"_s, id }, { u"name"_s, name }, { u"kind"_s, DomainCoding::rawValue(kind) },
        { u"language"_s, DomainCoding::rawValue(language) }, { u"location"_s, location.toJson() } };
}

DomainCoding::Decoded<WorkspaceIndexedSymbol> WorkspaceIndexedSymbol::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexedSymbol symbol;
    symbol.id = in.string(u"id");
    symbol.name = in.string(u"name");
    symbol.kind = in.decode<WorkspaceSymbolKind>(u"kind", DomainCoding::decodeRawValue<WorkspaceSymbolKind>);
    symbol.language = in.decode<EditorLanguageIdentifier>(u"language", decodeLanguage);
    symbol.location = in.decode<WorkspaceSymbolLocation>(u"location", decoderOf<WorkspaceSymbolLocation>());
    return in.finish(std::move(symbol));
}

size_t qHash(const WorkspaceIndexedSymbol& symbol, size_t seed)
{
    return qHashMulti(seed, symbol.id, symbol.name, DomainCoding::rawValue(symbol.kind), static_cast<int>(symbol.language), symbol.location);
}

WorkspaceIndexSnapshot::WorkspaceIndexSnapshot(WorkspaceDescriptor workspace, QList<WorkspaceIndexedFile> fileList,
    QList<WorkspaceIndexedSymbol> symbolList, qint64 excludedDirectoryCount)
    : workspace(std::move(workspace))
    , excludedDirectoryCount(std::max<qint64>(0, excludedDirectoryCount))
{
    // Sort keys are made once per text, not once per comparison.
    {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(static_cast<size_t>(fileList.size()));
        for (const WorkspaceIndexedFile& file : fileList)
            keys.push_back(sortKey(file.relativePath));
        std::vector<qsizetype> order = identityOrder(fileList.size());
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        });
        files = permuted(fileList, order);
    }
    {
        QHash<QString, QCollatorSortKey> keyOf;
        auto key = [&](const QString& text) -> const QCollatorSortKey& {
            auto it = keyOf.find(text);
            if (it == keyOf.end())
                it = keyOf.insert(text, sortKey(text));
            return *it;
        };
        std::vector<const QCollatorSortKey*> nameKeys;
        std::vector<const QCollatorSortKey*> pathKeys;
        for (const WorkspaceIndexedSymbol& symbol : symbolList) {
            key(symbol.name);
            key(symbol.location.relativePath);
        }
        // The map is complete: pointers into it stay valid from here on.
        for (const WorkspaceIndexedSymbol& symbol : symbolList) {
            nameKeys.push_back(&*keyOf.constFind(symbol.name));
            pathKeys.push_back(&*keyOf.constFind(symbol.location.relativePath));
        }
        std::vector<qsizetype> order = identityOrder(symbolList.size());
        std::stable_sort(order.begin(), order.end(), [&](qsizetype ia, qsizetype ib) {
            const WorkspaceIndexedSymbol& a = symbolList[ia];
            const WorkspaceIndexedSymbol& b = symbolList[ib];
            const auto i = static_cast<size_t>(ia);
            const auto j = static_cast<size_t>(ib);
            // Different texts decide by their order alone, even when it holds them equal.
            if (a.name != b.name)
                return nameKeys[i]->compare(*nameKeys[j]) < 0;
            if (a.location.relativePath != b.location.relativePath)
                return pathKeys[i]->compare(*pathKeys[j]) < 0;
            return a.location.line < b.location.line;
        });
        symbols = permuted(symbolList, order);
    }
}

QList<WorkspaceIndexedFile> WorkspaceIndexSnapshot::filesOfLanguage(EditorLanguageIdentifier language) const
{
    QList<WorkspaceIndexedFile> result;
    std::copy_if(files.cbegin(), files.cend(), std::back_inserter(result), [&](const auto& file) { return file.language == language; });
    return result;
}

QJsonObject WorkspaceIndexSnapshot::toJson() const
{
    return { { u"workspace"_s, workspace.toJson() }, { u"files"_s, arrayOf(files) }, { u"symbols"_s, arrayOf(symbols) },
        { u"excludedDirectoryCount"_s, excludedDirectoryCount } };
}

DomainCoding::Decoded<WorkspaceIndexSnapshot> WorkspaceIndexSnapshot::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexSnapshot snapshot;
    snapshot.workspace = in.decode<WorkspaceDescriptor>(u"workspace", decoderOf<WorkspaceDescriptor>());
    snapshot.files = in.decode<QList<WorkspaceIndexedFile>>(u"files", listDecoder<WorkspaceIndexedFile>());
    snapshot.symbols = in.decode<QList<WorkspaceIndexedSymbol>>(u"symbols", listDecoder<WorkspaceIndexedSymbol>());
    snapshot.excludedDirectoryCount = in.integer(u"excludedDirectoryCount");
    return in.finish(std::move(snapshot));
}

WorkspaceIndexingConfiguration::WorkspaceIndexingConfiguration(QSet<QString> excludedDirectoryNames, qint64 maximumFileSizeBytes,
    qint64 maximumIndexedFiles, qint64 maximumConcurrentSymbolScans)
    : excludedDirectoryNames(std::move(excludedDirectoryNames))
    , maximumFileSizeBytes(std::max<qint64>(0, maximumFileSizeBytes))
    , maximumIndexedFiles(std::max<qint64>(0, maximumIndexedFiles))
    , maximumConcurrentSymbolScans(std::max<qint64>(1, maximumConcurrentSymbolScans))
{
}

const QSet<QString>& WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name : { ".build", ".cache", ".git", ".gradle", ".hg", ".idea", ".mypy_cache", ".next", ".nuxt", ".output",
                 ".pytest_cache", ".ruff_cache", ".svn", ".swiftpm", ".terraform", ".tox", ".turbo", ".venv", "DerivedData", "build",
                 "coverage", "dist", "node_modules", "out", "target", "vendor" })
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

QJsonObject WorkspaceIndexingConfiguration::toJson() const
{
    QJsonArray names;
    for (const QString& name : excludedDirectoryNames)
        names.append(name);
    return { { u"excludedDirectoryNames"_s, names }, { u"maximumFileSizeBytes"_s, maximumFileSizeBytes },
        { u"maximumIndexedFiles"_s, maximumIndexedFiles }, { u"maximumConcurrentSymbolScans"_s, maximumConcurrentSymbolScans } };
}

DomainCoding::Decoded<WorkspaceIndexingConfiguration> WorkspaceIndexingConfiguration::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexingConfiguration configuration;
    const auto names = in.decode<QList<QString>>(u"excludedDirectoryNames", [](const QJsonValue& v, const DomainCoding::CodingPath& path) {
        return DomainCoding::decodeArray<QList<QString>>(v, path, DomainCoding::decodeString);
    });
    configuration.excludedDirectoryNames = QSet<QString>(names.cbegin(), names.cend());
    configuration.maximumFileSizeBytes = in.integer(u"maximumFileSizeBytes");
    configuration.maximumIndexedFiles = in.integer(u"maximumIndexedFiles");
    configuration.maximumConcurrentSymbolScans = in.integer(u"maximumConcurrentSymbolScans");
    return in.finish(std::move(configuration));
}

} // namespace WorkspaceIndexingDomain
