#pragma once

#include "EditorUI/MarkdownWeb/MarkdownResourceResolver.h"

#include <QWebEngineUrlSchemeHandler>

namespace EditorUI {

// Serves the "zirko-md" scheme of one web view's profile: the viewer page under host "app" and
// the document's folder under host "doc". Every request is answered before it returns.
class MarkdownSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr char scheme[] = "zirko-md";

    explicit MarkdownSchemeHandler(QObject* parent = nullptr);

    MarkdownResourceResolver resolver;

    void requestStarted(QWebEngineUrlRequestJob* job) override;
    // Registers the scheme as secure and local; before the first profile is made.
    static void registerScheme();
};

} // namespace EditorUI
