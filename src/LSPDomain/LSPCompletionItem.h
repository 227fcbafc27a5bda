#pragma once

#include "LSPDomain/LSPJSONValue.h"
#include "LSPDomain/LSPTextEdit.h"

#include <QList>
#include <QString>

#include <optional>

namespace LSPDomain {

// One completion candidate as the server sent it.
struct LSPCompletionItem {
    QString label;
    std::optional<QString> detail;
    std::optional<QString> documentation; // plain or markup, flattened to one text
    QString insertText;
    std::optional<QString> filterText;
    std::optional<qint64> kind; // the protocol's number, as sent
    std::optional<QString> sortText;
    std::optional<LSPTextEdit> textEdit;
    QList<LSPTextEdit> additionalTextEdits;
    std::optional<qint64> insertTextFormat; // 1 plain text, 2 snippet, as sent
    std::optional<LSPJSONValue> data; // returned unchanged on resolve

    LSPCompletionItem() = default;
    // Without insert text, the label is inserted.
    LSPCompletionItem(QString label, std::optional<QString> detail = std::nullopt,
        std::optional<QString> documentation = std::nullopt, std::optional<QString> insertText = std::nullopt,
        std::optional<QString> filterText = std::nullopt, std::optional<qint64> kind = std::nullopt,
        std::optional<QString> sortText = std::nullopt, std::optional<LSPTextEdit> textEdit = std::nullopt,
        QList<LSPTextEdit> additionalTextEdits = {}, std::optional<qint64> insertTextFormat = std::nullopt,
        std::optional<LSPJSONValue> data = std::nullopt)
        : label(std::move(label)), detail(std::move(detail)), documentation(std::move(documentation)),
          filterText(std::move(filterText)), kind(kind), sortText(std::move(sortText)), textEdit(std::move(textEdit)),
          additionalTextEdits(std::move(additionalTextEdits)), insertTextFormat(insertTextFormat), data(std::move(data))
    {
        this->insertText = insertText ? *insertText : this->label;
    }

    bool operator==(const LSPCompletionItem&) const = default;
};

} // namespace LSPDomain
