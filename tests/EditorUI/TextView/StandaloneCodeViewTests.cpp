// The tokenization controller's debounce and generations, and the code view shown without an
// editor coordinator.
#include "EditorUI/TextView/EditorTokenizationController.h"
#include "EditorUI/TextView/VirtualizedCodeView.h"

#include "EditorEngine/Syntax/SyntaxTokenProvider.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "Common/BackgroundWork.h"

#include "EventLoopTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;

namespace {

bool hasKind(const QList<EditorSyntaxToken>& tokens, EditorSyntaxTokenKind kind)
{
    return std::any_of(tokens.begin(), tokens.end(), [&](const EditorSyntaxToken& token) { return token.kind == kind; });
}

} // namespace

// The first request runs at once; a burst after it is tokenized once, from the newest text.
TEST(StandaloneCodeViewTests, tokenizationRunsTheFirstRequestAtOnceAndOnlyTheNewestOfABurst)
{
    EditorTokenizationController controller;
    QList<QList<EditorSyntaxToken>> delivered;
    controller.onTokens = [&](const QList<EditorSyntaxToken>& tokens) { delivered.append(tokens); };
    int snapshots = 0;
    SyntaxTokenRequest request;
    request.languageID = QStringLiteral("javascript");
    const auto snapshotOf = [&](const QString& text) {
        return [&snapshots, text] {
            ++snapshots;
            return TextBuffer(text);
        };
    };
    controller.schedule(request, snapshotOf(QStringLiteral("x")));
    EXPECT_EQ(snapshots, 1);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return delivered.size() == 1; }));

    controller.schedule(request, snapshotOf(QStringLiteral("1")));
    controller.schedule(request, snapshotOf(QStringLiteral("\"s\"")));
    EXPECT_EQ(snapshots, 1);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(snapshots, 2);
    EXPECT_TRUE(hasKind(delivered[1], EditorSyntaxTokenKind::string));
    EXPECT_EQ(controller.generation(), 3);
}

#if defined(Q_OS_LINUX)
namespace {

int niceOfThisThread() { return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))); }

// Notes the nice value and the scheduling policy of the thread that tokenizes.
class NiceRecordingProvider final : public SyntaxTokenProvider {
public:
    NiceRecordingProvider(std::atomic<int>& nice, std::atomic<int>& policy)
        : nice_(nice)
        , policy_(policy)
    {
    }
    bool supports(const QString&) const override { return true; }
    QList<EditorSyntaxToken> tokens(const TextBuffer&, const SyntaxTokenRequest&) const override
    {
        nice_ = niceOfThisThread();
        policy_ = ::sched_getscheduler(0);
        return {};
    }

private:
    std::atomic<int>& nice_;
    std::atomic<int>& policy_;
};

} // namespace

// Tokenizing a whole file must not take turns with the UI thread (and the threads Qt paints with)
// as an equal, nor take the CPU from it when handed work: the first frame of a big file waited
// on it.
TEST(StandaloneCodeViewTests, tokenizationRunsBelowTheUIThreadsPriority)
{
    std::atomic<int> nice = -100;
    std::atomic<int> policy = -1;
    EditorTokenizationController controller;
    controller.tokenizer.pipeline.explicitProviders = SyntaxTokenPipeline::Providers { std::make_shared<NiceRecordingProvider>(nice, policy) };
    bool delivered = false;
    controller.onTokens = [&](const QList<EditorSyntaxToken>&) { delivered = true; };
    controller.schedule(SyntaxTokenRequest(), [] { return TextBuffer(QStringLiteral("let x = 1")); });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return delivered; }));
    EXPECT_EQ(nice.load(), std::min(niceOfThisThread() + Common::backgroundNiceSteps, 19));
    EXPECT_EQ(policy.load(), SCHED_BATCH);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}
#endif

TEST(StandaloneCodeViewTests, theCodeViewKeepsTypedTextUntilGivenAnotherText)
{
    const auto dark = resolvedTheme(EditorThemeMode::dark, std::nullopt);
    VirtualizedCodeView host(QStringLiteral("let a = 1;\n"), QStringLiteral("javascript"), dark);
    host.resize(400, 200);
    host.show();
    EditorTextViewRepresentable* code = host.codeView();
    EditorTextView* view = code->textView();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return hasKind(view->tokens(), EditorSyntaxTokenKind::number); }));
    EXPECT_TRUE(view->hasFocus());

    // The same text again with another language: nothing is retokenized.
    const qint64 generation = code->tokenization().generation();
    const auto light = resolvedTheme(EditorThemeMode::light, std::nullopt);
    host.updateView(QStringLiteral("let a = 1;\n"), QStringLiteral("plaintext"), light);
    EXPECT_EQ(code->tokenization().generation(), generation);
    EXPECT_EQ(view->theme()->themeSignature(), light->themeSignature());
    EXPECT_EQ(host.palette().color(QPalette::Window), light->editorBackground());
    // Edits are tokenized in the language the view was made with (plain text has no strings).
    view->setSelection(0, 0, false);
    view->insertTypedText(QStringLiteral("\"s\";"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return hasKind(view->tokens(), EditorSyntaxTokenKind::string); }));
    // The inputs once more: the typed text stays.
    host.updateView(QStringLiteral("let a = 1;\n"), QStringLiteral("plaintext"), light);
    EXPECT_EQ(view->document()->text(), QStringLiteral("\"s\";let a = 1;\n"));

    host.updateView(QStringLiteral("x\n"), QStringLiteral("plaintext"), light);
    EXPECT_EQ(view->document()->text(), QStringLiteral("x\n"));
    EXPECT_EQ(code->tokenization().generation(), generation + 2);
    EXPECT_EQ(code->appliedText(), QStringLiteral("x\n"));
}
