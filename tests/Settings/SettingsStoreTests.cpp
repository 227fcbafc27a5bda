// The settings store: reading rules of the key table, the lookup layers, atomic writes that keep
// other keys, unreadable files kept aside, and change signals on real changes only.
#include "Settings/SettingsStore.h"

#include "Platform/StateFileReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <variant>

namespace Settings {
namespace {

// Stores follow their file through the event loop, as in the application.
class CoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "SettingsTests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { application.reset(); }

private:
    std::unique_ptr<QCoreApplication> application;
};
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

class SettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("tolva/settings.json")); }

    void writeRaw(const QByteArray& bytes) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("tolva")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeObject(const QJsonObject& object) const { writeRaw(QJsonDocument(object).toJson()); }

    QJsonObject onDisk() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QStringList asideFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("tolva"))).entryList({ QStringLiteral("settings.json.bad*") });
    }

    QTemporaryDir dir;
};

// One stored value (or none) and what the key's reader sees.
struct ReadCase {
    std::variant<BoolKey, IntKey, DoubleKey, StringKey> key;
    QJsonValue stored; // Undefined: nothing stored
    std::variant<bool, qint64, double, QString> expected;
};

TEST_F(SettingsStoreTest, ReadersFollowTheKeyTableRules)
{
    using namespace SettingsKeys;
    const QString none;
    const std::vector<ReadCase> cases = {
        // Bool: default-true keys read true when absent or not a Boolean; a stored false is false.
        { terminalCommandBlocks, QJsonValue::Undefined, true },
        { terminalConfirmMultilinePaste, QStringLiteral("false"), true },
        { terminalConfirmMultilinePaste, false, false },
        { sidebarAlwaysCompact, QJsonValue::Undefined, false },
        { sidebarAlwaysCompact, 1, false },
        { sidebarAlwaysCompact, true, true },
        // Int: integral numbers, clamped where the key has a range; anything else is the default.
        { terminalScrollbackLines, 100, qint64(500) },
        { terminalScrollbackLines, 1000000, qint64(50000) },
        { terminalScrollbackLines, QStringLiteral("20000"), qint64(10000) },
        { terminalScrollbackLines, 25000.5, qint64(10000) },
        { terminalScrollbackLines, 25000.0, qint64(25000) },
        { terminalNotifyThresholdSeconds, 0, qint64(0) },
        { terminalNotifyThresholdSeconds, QJsonValue::Undefined, qint64(10) },
        // Double: font sizes treat 0 or less as the default, then clamp.
        { terminalFontSize, 0, 12.0 },
        { terminalFontSize, -3, 12.0 },
        { terminalFontSize, 40, 28.0 },
        { editorFontSize, 0, 11.0 },
        { editorFontSize, 30, 24.0 },
        { editorFontSize, 9.5, 9.5 },
        { editorFontSize, QStringLiteral("14"), 11.0 },
        { terminalScrollSensitivity, 5, 2.0 },
        { terminalScrollSensitivity, 0, 0.5 },
        { terminalScrollSensitivity, true, 1.0 },
        // String: fixed sets compare exactly; the empty text means the default where the key says so.
        { editorLineLayoutMode, QStringLiteral("fullLineWidth"), QStringLiteral("fullLineWidth") },
        { editorLineLayoutMode, QStringLiteral("wrap"), QStringLiteral("horizontalScroll") },
        { editorDiffViewMode, QStringLiteral("SideBySide"), QStringLiteral("unified") },
        { terminalCaretShape, QStringLiteral("beam"), QStringLiteral("block") },
        { terminalCaretShape, QStringLiteral("bar"), QStringLiteral("bar") },
        { editorTheme, QStringLiteral("vscode:one-dark-pro"), QStringLiteral("vscode:one-dark-pro") },
        { editorTheme, QStringLiteral("vscode:"), QStringLiteral("system") },
        { editorTheme, QStringLiteral("neon"), QStringLiteral("system") },
        { editorTheme, QStringLiteral("tokyoNight"), QStringLiteral("tokyoNight") },
        { terminalColorTheme, QJsonValue::Undefined, QString(QStringLiteral("")) },
        { terminalFontName, QStringLiteral(""), none },
        { terminalFontName, QStringLiteral("Iosevka"), QStringLiteral("Iosevka") },
        { contentWindowFrame, 5, none },
    };

    for (const ReadCase& c : cases) {
        std::visit(
            [&](const auto& key) {
                QJsonObject object;
                if (!c.stored.isUndefined())
                    object.insert(key.key(), c.stored);
                writeObject(object);
                const SettingsStore store(path());
                using Expected = decltype(store.read(key));
                const Expected expected = std::get<Expected>(c.expected);
                if constexpr (std::is_same_v<Expected, QString>) {
                    EXPECT_EQ(store.read(key), expected) << key.name << " " << QJsonDocument(object).toJson().constData();
                    EXPECT_EQ(store.read(key).isNull(), expected.isNull()) << key.name;
                } else {
                    EXPECT_EQ(store.read(key), expected) << key.name << " " << QJsonDocument(object).toJson().constData();
                }
            },
            c.key);
    }
}

TEST_F(SettingsStoreTest, OverridesThenFileThenRegisteredThenTheReadersDefault)
{
    writeObject({ { "tolva.terminal.fontSize", 16.0 }, { "tolva.sidebar.translucency", false } });
    SettingsStore store(path());
    store.registerDefaults(SettingsKeys::registeredTerminalFontDefaults(true));

    EXPECT_EQ(store.read(SettingsKeys::terminalFontSize), 16.0) << "the file wins over a registered value";
    EXPECT_EQ(store.read(SettingsKeys::terminalFontName), QString::fromLatin1(SettingsKeys::nerdFontName));
    EXPECT_FALSE(store.read(SettingsKeys::sidebarTranslucency)) << "a stored false is not a missing key";
    EXPECT_TRUE(store.contains(QStringLiteral("tolva.sidebar.translucency")));
    EXPECT_FALSE(store.contains(QStringLiteral("tolva.sidebar.alwaysCompact")));

    store.applyLaunchOverrides({ { "tolva.terminal.fontSize", 20 }, { "tolva.sidebar.alwaysCompact", true } });
    EXPECT_EQ(store.read(SettingsKeys::terminalFontSize), 20.0);
    EXPECT_TRUE(store.read(SettingsKeys::sidebarAlwaysCompact));

    // The first layer holding a key decides; a value of the wrong kind there reads as absent.
    store.applyLaunchOverrides({ { "tolva.sidebar.translucency", QStringLiteral("TRUE") } });
    EXPECT_TRUE(store.read(SettingsKeys::sidebarTranslucency));

    // Overrides are never written, not even when another key is.
    ASSERT_TRUE(store.setBool(QStringLiteral("tolva.editor.autosaveEnabled"), true));
    const QJsonObject disk = onDisk();
    EXPECT_EQ(disk.value("tolva.terminal.fontSize").toDouble(), 16.0);
    EXPECT_FALSE(disk.contains("tolva.sidebar.alwaysCompact"));
    EXPECT_EQ(disk.value("tolva.sidebar.translucency"), QJsonValue(false));
    EXPECT_EQ(disk.value("tolva.editor.autosaveEnabled"), QJsonValue(true));
}

TEST_F(SettingsStoreTest, WritesKeepKeysWrittenElsewhereAndKeysThisBuildDoesNotKnow)
{
    writeObject({ { "tolva.editor.theme", "dark" } });
    SettingsStore store(path());
    // Another process adds keys after this store read the file.
    writeObject({ { "tolva.editor.theme", "dark" }, { "analytics.lastVersion", "9.9" }, { "tolva.future.thing", QJsonObject { { "a", 1 } } } });

    ASSERT_TRUE(store.setString(SettingsKeys::terminalCaretShape.key(), QStringLiteral("bar")));
    const QJsonObject disk = onDisk();
    EXPECT_EQ(disk.value("analytics.lastVersion").toString(), "9.9");
    EXPECT_EQ(disk.value("tolva.future.thing").toObject().value("a").toInt(), 1);
    EXPECT_EQ(disk.value("tolva.editor.theme").toString(), "dark");
    EXPECT_EQ(disk.value("tolva.terminal.caretShape").toString(), "bar");
    EXPECT_EQ(store.stringValue(QStringLiteral("analytics.lastVersion")), "9.9");
}

// Kept aside at the start, and the user told what was reset and where the old file is.
TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptAsideAtTheStartAndNeverOverwritten)
{
    const QByteArray broken = "{\"tolva.editor.theme\": \"dark\", ";
    for (const QByteArray& bytes : { broken, QByteArray("[1, 2]") }) {
        for (const QString& aside : asideFiles())
            QFile::remove(dir.filePath(QStringLiteral("tolva/") + aside));
        writeRaw(bytes);
        Platform::StateFileReports::shared().clear();
        SettingsStore store(path());
        EXPECT_EQ(store.read(SettingsKeys::editorTheme), "system");
        const QList<Platform::StateFileReports::Notice> told = Platform::StateFileReports::shared().takeNotices();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].kind, Platform::StateFileReports::Notice::Kind::reset);
        EXPECT_EQ(told[0].what, QStringLiteral("settings"));
        EXPECT_EQ(told[0].keptAs, path() + QStringLiteral(".bad"));

        ASSERT_TRUE(store.setDouble(SettingsKeys::editorFontSize.key(), 14.0));
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(QStringLiteral("tolva/") + aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(onDisk().value("tolva.editor.fontSize").toDouble(), 14.0);
    }
}

TEST_F(SettingsStoreTest, ValuesThatCannotBeWrittenStayForTheRun)
{
    // The settings folder's place is taken by a file, so nothing can be written.
    QFile blocker(dir.filePath(QStringLiteral("tolva")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(path());
    EXPECT_EQ(store.setInt(SettingsKeys::terminalScrollbackLines.key(), 25000), std::unexpected(SettingsError::cannotWrite));
    EXPECT_EQ(store.read(SettingsKeys::terminalScrollbackLines), 25000);
    EXPECT_EQ(store.setDouble(SettingsKeys::editorFontSize.key(), std::nan("")),
        std::unexpected(SettingsError::notRepresentable));
    EXPECT_EQ(store.read(SettingsKeys::editorFontSize), 11.0);
}

TEST_F(SettingsStoreTest, OneSignalPerKeyAndOnlyOnARealChange)
{
    writeObject({ { "tolva.terminal.caretBlink", true } });
    SettingsStore store(path());
    QStringList changes;
    QObject::connect(&store, &SettingsStore::valueChanged, [&](const QString& key) { changes.append(key); });
    QStringList blinkSeen;
    store.observe(QStringLiteral("tolva.terminal.caretBlink"), &store,
        [&] { blinkSeen.append(store.boolValue(QStringLiteral("tolva.terminal.caretBlink"), false) ? "on" : "off"); });
    const auto keys = [&] {
        return std::exchange(changes, {});
    };

    ASSERT_TRUE(store.setBool(QStringLiteral("tolva.terminal.caretBlink"), true));
    EXPECT_TRUE(keys().isEmpty()) << "an equal value";
    ASSERT_TRUE(store.setBool(QStringLiteral("tolva.terminal.caretBlink"), false));
    EXPECT_EQ(keys(), QStringList { "tolva.terminal.caretBlink" });
    EXPECT_EQ(blinkSeen, QStringList { "off" }) << "observers read the new value";

    // Registering under a stored key, or writing under an override, changes nothing a reader sees.
    store.registerDefaults({ { "tolva.terminal.caretBlink", true } });
    store.applyLaunchOverrides({ { "tolva.terminal.copyOnSelect", true } });
    EXPECT_EQ(keys(), QStringList { "tolva.terminal.copyOnSelect" });
    ASSERT_TRUE(store.setBool(QStringLiteral("tolva.terminal.copyOnSelect"), false));
    EXPECT_TRUE(keys().isEmpty());

    // Another process's write is picked up on reload: one signal per changed key.
    QJsonObject external = onDisk();
    external.insert("tolva.terminal.caretBlink", true);
    external.insert("tolva.terminal.caretShape", "underline");
    writeObject(external);
    ASSERT_TRUE(store.reload());
    EXPECT_EQ(keys(), (QStringList { "tolva.terminal.caretBlink", "tolva.terminal.caretShape" }));
    EXPECT_EQ(blinkSeen, (QStringList { "off", "on" }));

    // A broken file written meanwhile keeps the values read before and reports nothing changed.
    writeRaw("{ \"tolva.terminal.caretBlink\": ");
    EXPECT_EQ(store.reload(), std::unexpected(SettingsError::unreadable));
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_TRUE(store.read(SettingsKeys::terminalCaretBlink));

    // The file removed: every stored key falls back to its default.
    QFile::remove(path());
    ASSERT_TRUE(store.reload());
    EXPECT_EQ(keys(), QStringList { "tolva.terminal.caretShape" })
        << "blink falls back to its registered true, and the override still masks copy-on-select";
}

TEST_F(SettingsStoreTest, AnotherProcesssWriteIsPickedUpWithoutAsking)
{
    writeObject({ { "tolva.editor.theme", "dark" } });
    SettingsStore store(path());
    QStringList changes;
    QObject::connect(&store, &SettingsStore::valueChanged, [&](const QString& key) { changes.append(key); });
    const auto waitFor = [&](const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    };

    // Written atomically, as this store and most programs write: a new file renamed over it.
    {
        QSaveFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"tolva.editor.theme": "tokyoNight"})");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(waitFor([&] { return store.read(SettingsKeys::editorTheme) == "tokyoNight"; }));
    EXPECT_EQ(changes, QStringList { "tolva.editor.theme" });

    // Written in place, as some editors do.
    writeObject({ { "tolva.editor.theme", "tokyoNight" }, { "tolva.terminal.caretShape", "bar" } });
    EXPECT_TRUE(waitFor([&] { return store.read(SettingsKeys::terminalCaretShape) == "bar"; }));

    // Removed: the defaults again.
    QFile::remove(path());
    EXPECT_TRUE(waitFor([&] { return store.read(SettingsKeys::editorTheme) == "system"; }));
    EXPECT_EQ(changes, (QStringList { "tolva.editor.theme", "tolva.terminal.caretShape", "tolva.editor.theme", "tolva.terminal.caretShape" }));
}

} // namespace
} // namespace Settings
