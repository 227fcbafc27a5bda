// Session files and comparison JSON from outside: reading must fail cleanly or give a value that
// the services, the repair of the restore path and the diff builders all handle.

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/EditorAlignedComparison.h"
#include "EditorDomain/EditorLayoutService.h"
#include "EditorDomain/MultibufferModel.h"

#include <QJsonDocument>

#include <cstdlib>

using namespace EditorDomain;

namespace {

void exerciseWindowState(const QByteArray& data)
{
    // Where the direct reader takes a text, the full reader reads the same state from it.
    if (auto direct = EditorWindowState::fromJsonText(data)) {
        const QJsonDocument document = QJsonDocument::fromJson(data);
        if (!document.isObject())
            std::abort();
        auto full = EditorWindowState::fromJson(document.object(), {});
        if (!full || !(*full == *direct))
            std::abort();
    }
    auto state = EditorLayoutService::decode(data);
    if (!state)
        return;
    const EditorLayoutService service;
    auto raw = *state;
    const auto first = raw.layout.firstGroupID();
    service.split(EditorSplitOrientation::horizontal, raw);
    if (first) {
        service.openTab({ QUuid::createUuid(), QUrl(QStringLiteral("file:///f")), QStringLiteral("f"), false, false, false }, *first, raw);
        service.closeGroup(*first, raw);
    }
    if (raw.focusedGroupID && !raw.mruGroupIDs.empty())
        service.moveTab(QUuid(), *raw.focusedGroupID, raw.mruGroupIDs.back(), 0, raw);

    QStringList repairs;
    auto fixed = EditorLayoutService::repaired(*state, &repairs);
    // The repaired state must keep the invariants: a focused group in the table, leading the order.
    if (!fixed.focusedGroupID || !fixed.groups.contains(*fixed.focusedGroupID) || fixed.mruGroupIDs.empty()
        || fixed.mruGroupIDs.front() != *fixed.focusedGroupID || fixed.layout.groupIDs() != QSet<EditorGroupID>(fixed.groups.keyBegin(), fixed.groups.keyEnd()))
        std::abort();
    QStringList again;
    if (!(EditorLayoutService::repaired(fixed, &again) == fixed) || !again.isEmpty())
        std::abort();
    if (auto encoded = EditorLayoutService::encode(fixed)) {
        auto decoded = EditorLayoutService::decode(*encoded);
        if (!decoded || !(*decoded == fixed))
            std::abort();
    }
}

void exerciseComparisons(const QByteArray& data)
{
    const QJsonDocument json = QJsonDocument::fromJson(data);
    if (!json.isObject())
        return;
    auto bundle = EditorComparisonBundle::fromJson(json.object(), {});
    if (!bundle)
        return;
    for (const auto& document : bundle->documents) {
        auto right = EditorComparisonUnifiedDiffBuilder::build(document);
        auto left = EditorComparisonUnifiedDiffBuilder::buildLeftSide(document);
        EditorComparisonUnifiedDiffBuilder::widgetRows(document, right.foldRanges);
        if (document.aligned().rowCount != document.alignedRowCount())
            std::abort();
        if (!(document.reversed().reversed() == document))
            std::abort();
        (void)left;
    }
    MultibufferBuilder::build(bundle->documents, false);
    MultibufferBuilder::build(bundle->documents, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    exerciseWindowState(data);
    exerciseComparisons(data);
    return 0;
}
