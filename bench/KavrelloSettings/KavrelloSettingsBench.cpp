// What the cheat sheet and the settings window cost to appear: the catalogue derived from the
// binding table, the card over a window until its first frame is painted, and the settings
// window made, shown and painted once.
#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "Kavrello/Preferences/KavrelloSettingsView.h"
#include "Kavrello/Keys/KavrelloShortcutsCheatSheet.h"
#include "Kavrello/Keys/KavrelloShortcutCatalog.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFontSettings.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace Kavrello {
namespace {

void catalogueSections(benchmark::State& state)
{
    for (auto _ : state) {
        const auto sections = KavrelloShortcutCatalog::sections();
        benchmark::DoNotOptimize(sections.size());
    }
}
BENCHMARK(catalogueSections)->Unit(benchmark::kMicrosecond);

// The layer and its card made over a shown 1200 × 760 window and painted into a pixmap, as the
// first frame would be.
void cheatSheetToFirstFrame(benchmark::State& state)
{
    QWidget window;
    window.resize(1200, 760);
    window.show();
    for (auto _ : state) {
        auto* layer = new KavrelloCheatSheetLayer([] { }, &window);
        layer->show();
        QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        delete layer;
        state.ResumeTiming();
    }
}
BENCHMARK(cheatSheetToFirstFrame)->Unit(benchmark::kMillisecond);

void settingsWindowFirstShow(benchmark::State& state)
{
    QTemporaryDir folder;
    Settings::SettingsStore settings(folder.filePath(QStringLiteral("settings.json")));
    EditorUI::InstalledVSCodeThemeStore themes(folder.filePath(QStringLiteral("vscode")));
    EditorUI::EditorFontSettings font(settings);
    // The installed families are listed once per window, as the window does.
    for (auto _ : state) {
        KavrelloSettingsView::Dependencies dependencies { &settings, &themes, &font,
            { nullptr, Terminal::TerminalThemeStore(folder.filePath(QStringLiteral("themes")), settings),
                Terminal::TerminalFontSettings::availableMonospacedFamilies(), {} } };
        KavrelloSettingsView view(std::move(dependencies));
        view.show();
        QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(settingsWindowFirstShow)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Kavrello

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
