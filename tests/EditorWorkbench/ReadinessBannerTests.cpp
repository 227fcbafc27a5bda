// The banner that explains a file's language server: what each readiness shows, and its buttons
// over a real workbench and split surface.
#include "LanguageServerTestSupport.h"

#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorWorkbench/Views/KavrelloLSPReadinessBanner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace EditorWorkbench;
using namespace EditorWorkbench::Testing;
using Banner = KavrelloLSPReadinessBanner;

namespace {

using IssueSeverity = LanguageServerReadinessSeverity;

// The file is /p/a.ts in all table cases, so expected dismiss keys are that path plus # and an
// issue id, such as /p/a.ts#config. The language name given here, TypeScript, comes back in the
// degraded titles and in the detail text.
EditorWorkbenchLanguageServerReadiness readiness(LanguageServerReadinessState state)
{
    return { QUrl::fromLocalFile("/p/a.ts"), "TypeScript", QUrl::fromLocalFile("/p"), std::move(state) };
}

} // namespace

TEST(ReadinessBannerPresentation, EachStateShowsItsFirstUndismissedIssue)
{
    // The label is what the remediating row expects as its title, with an ellipsis added, in place
    // of the issue's own title.
    const auto install = issue("server", IssueSeverity::blocking, LanguageServerRemediation::runCommand("Install typescript-language-server", "npm", {}));
    const auto config = issue("config", IssueSeverity::advisory, LanguageServerRemediation::createFile("Create tsconfig.json", "tsconfig.json", "{}"));
    // Built without a remedy, so the row that remediates it has no label to show and falls back to
    // the issue's title: other title plus an ellipsis.
    const auto other = issue("other", IssueSeverity::advisory);
    // Used in both a ready and a blocked row: when ready, the title gains the words about npx,
    // since a server can still start; when blocked, the title stays plain.
    const auto serverBinary = issue("server-binary", IssueSeverity::advisory);
    struct Case {
        const char* name;
        LanguageServerReadinessState state;
        // Keys the user has dismissed. The remediating row puts the server's key here and still
        // expects a banner, so work in progress is shown even for an issue that was dismissed.
        QSet<QString> dismissed;
        std::optional<QString> title; // none: no banner
        QString icon;
        Banner::Tint tint = Banner::Tint::secondary;
        // None while remediating: that banner can't be dismissed.
        std::optional<QString> dismissKey;
        bool isRetry = false;
        bool isRemediating = false;
    };
    // The blocked rows fix which list is looked at. With a blocking issue present, dismissing it
    // hides the banner altogether, although the advisory config issue was never dismissed; advice
    // takes its place only when the blocking list is empty, and then keeps the orange tint. In the
    // ready rows, dismissing config moves on to other. A degraded title takes just the first
    // sentence of the reason: "crashed. Try again." ends as "crashed", and an empty reason drops
    // the colon too.
    const QList<Case> cases {
        { "unchecked", ReadinessState::Unchecked {}, {}, std::nullopt, {} },
        { "probing", ReadinessState::Probing {}, {}, std::nullopt, {} },
        { "ready without advice", ReadinessState::Ready {}, {}, std::nullopt, {} },
        { "ready", ReadinessState::Ready { { config, other } }, {}, "config title", "info.circle", Banner::Tint::secondary, "/p/a.ts#config" },
        { "ready, first dismissed", ReadinessState::Ready { { config, other } }, { "/p/a.ts#config" }, "other title", "info.circle",
            Banner::Tint::secondary, "/p/a.ts#other" },
        { "ready, all dismissed", ReadinessState::Ready { { config, other } }, { "/p/a.ts#config", "/p/a.ts#other" }, std::nullopt, {} },
        { "blocked", ReadinessState::Blocked { { install }, { config } }, {}, "server title", "exclamationmark.triangle.fill", Banner::Tint::orange,
            "/p/a.ts#server" },
        { "blocked, dismissed", ReadinessState::Blocked { { install }, { config } }, { "/p/a.ts#server" }, std::nullopt, {} },
        { "blocked by advice only", ReadinessState::Blocked { {}, { config } }, {}, "config title", "exclamationmark.triangle.fill",
            Banner::Tint::orange, "/p/a.ts#config" },
        { "blocked by nothing", ReadinessState::Blocked {}, {}, std::nullopt, {} },
        { "remediating", ReadinessState::Remediating { install, { install }, {} }, { "/p/a.ts#server" },
            QStringLiteral("Install typescript-language-server\u2026"), "gearshape.2.fill", Banner::Tint::secondary, std::nullopt, false, true },
        { "remediating without remedy", ReadinessState::Remediating { other, {}, {} }, {}, QStringLiteral("other title\u2026"), "gearshape.2.fill",
            Banner::Tint::secondary, std::nullopt, false, true },
        { "degraded", ReadinessState::Degraded { "crashed. Try again.", {} }, {}, "TypeScript language server is not running: crashed",
            "bolt.slash.fill", Banner::Tint::red, "/p/a.ts#degraded", true },
        { "degraded without a reason", ReadinessState::Degraded { "", {} }, {}, "TypeScript language server is not running",
            "bolt.slash.fill", Banner::Tint::red, "/p/a.ts#degraded", true },
        { "ready, the server itself missing", ReadinessState::Ready { { serverBinary } }, {},
            QStringLiteral("server-binary title \u2014 it starts through npx"), "info.circle", Banner::Tint::secondary, "/p/a.ts#server-binary" },
        { "blocked, the server itself missing", ReadinessState::Blocked { { serverBinary }, {} }, {}, "server-binary title",
            "exclamationmark.triangle.fill", Banner::Tint::orange, "/p/a.ts#server-binary" },
        { "degraded, dismissed", ReadinessState::Degraded { "crashed", {} }, { "/p/a.ts#degraded" }, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = Banner::presentation(readiness(c.state), c.dismissed);
        // Guards the dereference of c.title below: past this line both optionals hold a value or
        // neither does. A mismatch ends the whole test, so later rows don't run; the trace names
        // the row that failed.
        ASSERT_EQ(shown.has_value(), c.title.has_value());
        // Rows without a banner leave their remaining fields at the defaults, which stand for
        // nothing and must not be compared.
        if (!shown)
            continue;
        EXPECT_EQ(shown->title, *c.title);
        EXPECT_EQ(shown->icon, c.icon);
        EXPECT_EQ(shown->tint, c.tint);
        EXPECT_EQ(shown->dismissKey, c.dismissKey);
        EXPECT_EQ(shown->isRetry, c.isRetry);
        EXPECT_EQ(shown->isRemediating, c.isRemediating);
    }
    // The detail has no column in the table. A degraded file gives the bare reason, an issue gives
    // the language name before its explanation. Both lines dereference the result unchecked,
    // relying on these states showing a banner as the rows above require.
    EXPECT_EQ(Banner::presentation(readiness(ReadinessState::Degraded { "crashed", {} }), {})->detail, QStringLiteral("crashed"));
    EXPECT_EQ(Banner::presentation(readiness(ReadinessState::Ready { { config } }), {})->detail, QStringLiteral("TypeScript: config explanation"));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReadinessBannerView : public LanguageServerFixture { };

TEST_F(ReadinessBannerView, ABlockedFileOffersItsRemedyWhichTurnsIntoProgressThenRetriesTheServer)
{
    const auto install = issue("server", IssueSeverity::blocking, LanguageServerRemediation::runCommand("Install clangd now", "true", {}));
    // Set before the file is opened, because the probe that opening sets off answers with this
    // report.
    report = { { install }, {} };
    EditorWorkbenchSplitSurface surface(*store);
    surface.resize(900, 600);
    surface.show();
    Banner* banner = surface.readinessBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isHidden());

    const QString path = write("main.cpp", "int x;\n");
    openAttached(path);
    // The probe's answer arrives through the event loop, so the banner can't be expected right
    // after opening.
    ASSERT_TRUE(processEventsUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->titleLabel()->text(), "server title");
    // The banner says it once: the group's status line does not repeat it.
    EditorWorkbenchGroupView* group = surface.groupViews().value(0);
    ASSERT_NE(group, nullptr);
    ::Testing::drainPostedEvents();
    // Checked after the posted events were delivered, so that a status update still in the queue
    // can't slip past the check.
    EXPECT_TRUE(group->statusLabel()->isHidden()) << group->statusLabel()->text().toStdString();
    EXPECT_TRUE(group->feedbackLabel()->isHidden()) << group->feedbackLabel()->text().toStdString();
    EXPECT_FALSE(banner->iconLabel()->pixmap().isNull());
    // The button has the short word, and the tooltip keeps the remedy's full label.
    EXPECT_EQ(banner->actionButton()->text(), "Install");
    EXPECT_EQ(banner->actionButton()->toolTip(), "Install clangd now");
    EXPECT_TRUE(banner->actionButton()->isDefault());
    EXPECT_TRUE(banner->dismissButton()->isVisible());
    // 12 above the editor's bottom bar, which stays in sight.
    EXPECT_EQ(banner->geometry().bottom(), surface.height() - 24 - 12 - 1);
    // One pixel of tolerance for integer rounding: a banner 400 wide at x 250 in a surface of 900
    // has its centre at (250 + 649) / 2 = 449, not 450.
    EXPECT_LE(std::abs(banner->geometry().center().x() - surface.width() / 2), 1);

    // No events are processed between the click and the checks, so the banner must switch to
    // progress within the click itself. The remediation stays unfinished until the test completes
    // it, which keeps this state in place to be examined.
    banner->actionButton()->click();
    EXPECT_EQ(remediations, QStringList { "Install clangd now" });
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Install clangd now\u2026"));
    EXPECT_TRUE(banner->progressIndicator()->isVisible());
    EXPECT_FALSE(banner->actionButton()->isVisible());
    EXPECT_FALSE(banner->dismissButton()->isVisible());

    // The remedy worked: the file is probed again, found ready and attached; the banner goes.
    report = {};
    // The report is emptied before the remediation finishes, since finishing leads to a new probe;
    // with the old report that probe would find the server missing again and the banner would
    // return. The result goes in before finish(), as one added later would be dropped.
    heldRemediation->addResult(LSPInfrastructure::LanguageServerRemediationOutcome { true, {} });
    heldRemediation->finish();
    // Waits for the connection rather than for the banner to hide, so the check below sees the
    // state after probing and attaching are both done.
    ASSERT_TRUE(processEventsUntil([&] { return store->existingCoordinator(QUrl::fromLocalFile(path))->completionSourceStatus().isConnected; }));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(feedback.contains("Install clangd now finished — rechecking language server"));
}

TEST_F(ReadinessBannerView, AServerThatIsNotRunningOffersRetryAndDismissalIsPerFile)
{
    EditorWorkbenchSplitSurface surface(*store);
    surface.resize(900, 600);
    surface.show();
    Banner* banner = surface.readinessBanner();
    const QString a = write("a.cpp", "int a;\n");
    const QString b = write("b.cpp", "int b;\n");
    openAttached(b);
    // Opened last, so this is the file the banner speaks for when both failures are recorded
    // below.
    openAttached(a);
    for (const QString& path : { a, b })
        servers().recordLanguageServerAttachFailure("it crashed", QUrl::fromLocalFile(path));
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->titleLabel()->text(), "C++ language server is not running: it crashed");
    EXPECT_FALSE(banner->iconLabel()->pixmap().isNull());
    EXPECT_EQ(banner->toolTip(), "it crashed");
    EXPECT_EQ(banner->actionButton()->text(), "Retry");

    // Dismisses the notice of a.cpp alone. The key begins with the file's path, so the same
    // failure on b.cpp still shows once that file is opened.
    banner->dismissButton()->click();
    EXPECT_TRUE(banner->isHidden());
    // Another file's notice is its own.
    store->openFile(QUrl::fromLocalFile(b), std::nullopt, true);
    EXPECT_TRUE(banner->isVisible());

    // Retry clears the notice until the file was probed again.
    holdProbe = true;
    // The probe is held from before the click, which lets the test look at the banner at two
    // moments: right after the click, and while the new probe is running.
    banner->actionButton()->click();
    EXPECT_TRUE(banner->isHidden());
    ASSERT_TRUE(processEventsUntil([&] { return heldProbe != nullptr; }));
    EXPECT_TRUE(banner->isHidden());
    // An empty report has no issue to show, so the file goes on to attach. The test then waits
    // until attaching is over, since a banner could still come back at that point.
    heldProbe->addResult(LanguageServerReadinessReport {});
    heldProbe->finish();
    ASSERT_TRUE(processEventsUntil([&] { return !servers().isAttaching(QUrl::fromLocalFile(b)); }));
    EXPECT_TRUE(banner->isHidden());
}

// The server's own words for why it did not start, not the JSON they came in, make the banner's
// title, which is said once (not again in the group), sits above the editor's bottom bar, and
// wraps in a narrow editor rather than being cut.
TEST_F(ReadinessBannerView, AFailedServerSaysItsCauseAboveTheBottomBarWithoutCuttingIt)
{
    failOpenOf = { "app.ts" };
    // The failure text is JSON with the cause inside its message. The expected title drops the
    // "Request initialize failed with message:" lead and stops at the end of the first sentence,
    // after "installation"; the tooltip goes on to "Please ensure".
    openFailure = QStringLiteral(R"({"code":-32603,"message":"Request initialize failed with message: Could not find a valid TypeScript )"
                                 R"(installation. Please ensure that the \"typescript\" dependency is installed in the workspace. Exiting."})");
    EditorWorkbenchSplitSurface surface(*store);
    surface.resize(900, 600);
    surface.show();
    Banner* banner = surface.readinessBanner();
    const QString path = write("app.ts", "let a = 1\n");
    store->openFile(QUrl::fromLocalFile(path), std::nullopt, true);
    ASSERT_TRUE(processEventsUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->titleLabel()->text(), "TypeScript language server is not running: Could not find a valid TypeScript installation");
    EXPECT_TRUE(banner->toolTip().startsWith("Could not find a valid TypeScript installation. Please ensure"));
    // One failure gives one feedback message, although a banner shows it as well.
    EXPECT_EQ(feedback.size(), 1) << feedback.join("\n").toStdString();
    EditorWorkbenchGroupView* group = surface.groupViews().value(0);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->statusLabel()->isHidden()) << group->statusLabel()->text().toStdString() << ": the banner says it already";
    EXPECT_TRUE(group->feedbackLabel()->isHidden()) << group->feedbackLabel()->text().toStdString() << ": the banner says it already";
    ASSERT_NE(group->editor(), nullptr);
    ASSERT_NE(group->editor()->content()->bottomBar(), nullptr);
    QWidget* bottomBar = group->editor()->content()->bottomBar();
    // The bar's position means something only once it is shown and laid out, so this comes before
    // it is measured.
    ASSERT_TRUE(processEventsUntil([&] { return bottomBar->isVisible(); }));
    // The bar's own geometry is relative to its parent deep inside the group, so it is mapped to
    // the surface, where the banner's is measured.
    const int barTop = bottomBar->mapTo(&surface, QPoint(0, 0)).y();
    EXPECT_LT(banner->geometry().bottom(), barTop);

    // A narrow editor: the banner stays inside it and its title wraps, every word shown.
    surface.resize(320, 600);
    // Waits for the new layout to reach the banner; at most 320 - 28 = 292 wide is accepted.
    ASSERT_TRUE(processEventsUntil([&] { return banner->width() <= 320 - 28; }));
    QLabel* title = banner->titleLabel();
    // Measures the text wrapped at the label's present width with practically unlimited height, so
    // the result is the room it really needs. The width check finds a single word too long to
    // wrap, the height check finds lines that are cut off.
    const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, title->width(), 10000), Qt::TextWordWrap, title->text());
    EXPECT_LE(needed.width(), title->width());
    EXPECT_LE(needed.height(), title->height());
    // The bar is mapped again because the resize may have moved it, and the wrapped title makes
    // the banner taller.
    EXPECT_LT(banner->geometry().bottom(), bottomBar->mapTo(&surface, QPoint(0, 0)).y());
}
