#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using Kavrello::KavrelloDiagEvent;
using Kavrello::KavrelloDiagnostics;

const QUuid area = QUuid::createUuid();

// A full ring of the two most common shapes of line.
void fillRing(KavrelloDiagnostics& log)
{
    for (int i = 0; i < KavrelloDiagnostics::ringCapacity; ++i) {
        if (i % 2 == 0)
            log.record(KavrelloDiagEvent::WorkspaceSwitchEnded { area, 12.25, 3 });
        else
            log.record(KavrelloDiagEvent::Note { QStringLiteral("bus.workspaceActivated id=3F2A9C1B prev=nil") });
    }
}

// The ring is full from the first iterations on, as in a running application.
void BM_Record(benchmark::State& state)
{
    static KavrelloDiagnostics log;
    const KavrelloDiagEvent event = KavrelloDiagEvent::ReconcileBegan { area, QStringLiteral("focusWorkspaceArea") };
    for (auto _ : state)
        log.record(event);
}
BENCHMARK(BM_Record);
BENCHMARK(BM_Record)->Threads(4)->UseRealTime();

void BM_CountRender(benchmark::State& state)
{
    KavrelloDiagnostics log;
    const QString shell = QStringLiteral("KavrelloShellView");
    const QString content = QStringLiteral("KavrelloMainContent");
    log.countRender(shell);
    log.countRender(content);
    for (auto _ : state)
        log.countRender(content);
}
BENCHMARK(BM_CountRender);

void BM_ExportFullRing(benchmark::State& state)
{
    QTemporaryDir folder;
    KavrelloDiagnostics log;
    fillRing(log);
    const QString path = folder.path() + QStringLiteral("/diag.jsonl");
    for (auto _ : state)
        benchmark::DoNotOptimize(log.exportJSONL(path));
    state.SetLabel("2000 entries");
}
BENCHMARK(BM_ExportFullRing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export without its write: the lines of a full ring.
void BM_JsonLinesOfFullRing(benchmark::State& state)
{
    KavrelloDiagnostics log;
    fillRing(log);
    const QList<Kavrello::KavrelloDiagEntry> entries = log.snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloDiagnostics::jsonLines(entries));
}
BENCHMARK(BM_JsonLinesOfFullRing)->Unit(benchmark::kMillisecond);

// The export's first step: copying the ring out under its lock.
void BM_SnapshotOfFullRing(benchmark::State& state)
{
    KavrelloDiagnostics log;
    fillRing(log);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.snapshot());
}
BENCHMARK(BM_SnapshotOfFullRing)->Unit(benchmark::kMillisecond);

// The export's last step: the lines of a full ring replacing the file whole.
void BM_SaveFileOfFullRing(benchmark::State& state)
{
    QTemporaryDir folder;
    KavrelloDiagnostics log;
    fillRing(log);
    const QByteArray lines = KavrelloDiagnostics::jsonLines(log.snapshot());
    const QString path = folder.path() + QStringLiteral("/diag.jsonl");
    for (auto _ : state) {
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit();
        benchmark::DoNotOptimize(written);
    }
    state.SetLabel(QStringLiteral("%1 bytes").arg(lines.size()).toStdString());
}
BENCHMARK(BM_SaveFileOfFullRing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
