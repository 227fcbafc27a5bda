// Feeds arbitrary bytes to a terminal view and draws its screen on the GPU renderer's path, on a
// device that keeps what it is given in memory: every cell the engine can make goes through row
// building, shaping, scaled faces, rasterizing and atlas placement, at scale 1 and 2, cursor
// included. Every text cell must sample inside its atlas. The fonts are the one monospace font
// fontconfig picks, so most scripts reach the path of text no font covers.
#include "RecordingGpuDevice.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Marrowick;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_gpu_rows: %s\n", what);
        std::abort();
    }
}

// A fontconfig of one monospace font, in a folder that lasts as long as the process.
void useOneFont()
{
    QProcess match;
    match.start(QStringLiteral("fc-match"), { QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("monospace") });
    if (!match.waitForFinished(10000) || match.exitCode() != 0)
        return;
    const QString font = QString::fromUtf8(match.readAllStandardOutput()).trimmed();
    static QTemporaryDir folder;
    if (!QFile::exists(font) || !folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("fonts"))
        || !QFile::link(font, folder.filePath(QStringLiteral("fonts/only.ttf"))))
        return;
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
            .arg(folder.filePath(QStringLiteral("fonts")), folder.filePath(QStringLiteral("cache")))
            .toUtf8());
    config.close();
    setenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit().constData(), 1);
}

void checkCells(const std::vector<TextCell>& cells)
{
    for (const TextCell& cell : cells) {
        check(std::isfinite(cell.position[0]) && std::isfinite(cell.position[1]), "a cell at no position");
        check(cell.texOrigin[0] >= 0 && cell.texOrigin[1] >= 0 && cell.texOrigin[0] + cell.texSize[0] <= 1.0001f
                && cell.texOrigin[1] + cell.texSize[1] <= 1.0001f,
            "a cell sampling outside its atlas");
    }
}

void checkFrame(const DrawData& data, const Testing::RecordingGpuDevice& device)
{
    if (data.frame) {
        checkCells(data.frame->glyphCellsGray);
        checkCells(data.frame->glyphCellsColor);
    }
    for (const auto& row : data.rows) {
        if (row->glyphGrayBuffer)
            checkCells(device.records<TextCell>(row->glyphGrayBuffer->id(), row->glyphGrayCount));
        if (row->glyphColorBuffer)
            checkCells(device.records<TextCell>(row->glyphColorBuffer->id(), row->glyphColorCount));
    }
}

struct Session {
    Testing::RecordingGpuDevice device;
    std::shared_ptr<GlyphAtlasSet> glyphs = GlyphAtlasSet::create(
        device, MetalTerminalRenderer::atlasInitialSize, MetalTerminalRenderer::atlasMaxSize);
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Marrowick::setLogSink([](std::string_view, Marrowick::LogLevel) {});
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    useOneFont();
    static int argc = 1;
    static char name[] = "fuzz_gpu_rows";
    static char* argv[] = { name, nullptr };
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    // One atlas set for every input, as one GL context keeps it for every pane.
    static Session session;
    check(session.glyphs != nullptr, "no atlas");
    TerminalView view(QRect(0, 0, 320, 200));
    view.getTerminal().setCursorStyle(bytes[0] % 2 == 0 ? CursorStyle::steadyBlock : CursorStyle::steadyBar);
    auto made = MetalTerminalRenderer::create(session.device, view, session.glyphs);
    check(made.has_value(), "no renderer");
    std::unique_ptr<MetalTerminalRenderer> renderer = std::move(*made);
    view.feed(std::span(bytes, size));
    view.updateCaretView();
    checkFrame(renderer->buildDrawData(1), session.device);
    checkFrame(renderer->buildDrawData(2), session.device);
    // Scrolled back by a few rows, as a user reading the output would.
    view.scrollUp(1 + bytes[0] % 5);
    checkFrame(renderer->buildDrawData(1), session.device);
    return 0;
}
