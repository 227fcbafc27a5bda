// Image figures: a 1920 × 1080 RGBA picture sent with the kitty protocol in 4096-byte chunks and
// placed in a view; a 1000 × 1000 picture made by img2sixel (when installed) decoded and placed;
// and 16 MiB of text fed into a 10,000-line scrollback that holds a picture, against the same
// without one.
#include "Marrowick/Core/Base64.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/TerminalView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Marrowick;

namespace {

// Every benchmark here starts from this view: a 1600 × 1000 frame, the terminal grid fitted to it,
// and a 10,000-line scrollback.
std::unique_ptr<TerminalView> makeView()
{
    auto view = std::make_unique<TerminalView>(QRect(0, 0, 1600, 1000));
    view->resize(1600, 1000);
    view->resizeTerminalToFrame(QSize(1600, 1000));
    view->getTerminal().setScrollback(10000);
    return view;
}

// The kitty commands of one picture: raw RGBA in 4096-byte chunks of base64.
std::string kittyStream(int width, int height, const std::string& keys = "")
{
    // The cast comes first so that the product is computed in size_t: 1920 × 1080 × 4 is 8,294,400
    // bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // The i / 4096 term shifts the pattern by one every 4096 bytes, so rows of 256 values don't
    // simply repeat: byte 0 is 0, byte 4096 is 28673 mod 256 = 1.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    const std::string data = Base64::encode(pixels);
    std::string stream;
    // A multiple of 4, so each chunk holds whole base64 groups and can be decoded by itself.
    constexpr std::size_t chunk = 4096;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        const bool first = at == 0;
        // The comparison includes equality because the data can end exactly on a chunk: 1920 ×
        // 1080 gives 11,059,200 characters, 2700 full chunks, and the last one must still say m=0.
        const bool last = at + chunk >= data.size();
        stream += "\x1b_G";
        // Only the first command describes the picture; the others carry just m. The m key follows
        // directly, so keys must be empty or end with a comma, as in "i=1,p=1,".
        if (first)
            stream += "a=T,f=32,s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",q=2," + keys;
        stream += last ? "m=0" : "m=1";
        stream += ";" + data.substr(at, chunk) + "\x1b\\";
    }
    return stream;
}

// Feeds the stream once per iteration, clearing the screen between untimed.
void feedPictureStream(benchmark::State& state, const std::string& stream)
{
    auto view = makeView();
    for (auto _ : state) {
        view->feed(stream);
        state.PauseTiming();
        // The cursor goes home too, so that each iteration places its picture from the top left.
        view->feed("\x1b[2J\x1b[H");
        state.ResumeTiming();
    }
    // Counts the bytes of the escape stream, base64 included, not those of the decoded pixels.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_KittyRgba1920x1080In4096ByteChunks(benchmark::State& state)
{
    const std::string stream = kittyStream(1920, 1080);
    feedPictureStream(state, stream);
}
BENCHMARK(BM_KittyRgba1920x1080In4096ByteChunks)->Unit(benchmark::kMillisecond);

// Returns an empty string when the folder, the pipe or the converter fails; the caller skips its
// benchmark on that.
std::string sixelStream()
{
    // A writable array, since mkdtemp puts the real name in place of the X's.
    char folder[] = "/tmp/tolva-sixel-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return {};
    const std::string png = std::string(folder) + "/picture.png";
    QImage picture(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1000; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    picture.save(QString::fromStdString(png), "PNG");
    std::string stream;
    if (FILE* pipe = ::popen(("img2sixel " + png + " 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            stream.append(buffer, got);
        // A non-zero status also covers a shell that couldn't find the command; whatever was read
        // until then is dropped.
        if (::pclose(pipe) != 0)
            stream.clear();
    }
    std::remove(png.c_str());
    ::rmdir(folder);
    return stream;
}

void BM_Img2sixel1000x1000(benchmark::State& state)
{
    const std::string stream = sixelStream();
    if (stream.empty()) {
        state.SkipWithError("img2sixel (libsixel-bin) is not installed");
        return;
    }
    feedPictureStream(state, stream);
}
BENCHMARK(BM_Img2sixel1000x1000)->Unit(benchmark::kMillisecond);

// 16 MiB of 100-column lines.
std::string textStream()
{
    std::string line;
    for (int i = 0; i < 99; ++i)
        line += static_cast<char>('a' + i % 26);
    line += "\r\n";
    std::string text;
    // A line is 99 letters and CR LF, 101 bytes, so the loop stops at 166,112 lines, 16,777,312
    // bytes.
    while (text.size() < (16u << 20))
        text += line;
    return text;
}

void feedText(benchmark::State& state, bool withImage)
{
    const std::string text = textStream();
    auto view = makeView();
    for (auto _ : state) {
        state.PauseTiming();
        // The literal is split because \x takes every hex digit after it, and c is one. The reset,
        // the scrollback limit and the picture are all set up untimed, so each iteration starts
        // alike.
        view->feed("\x1b" "c");
        view->getTerminal().setScrollback(10000);
        if (withImage)
            view->feed(kittyStream(400, 300, "i=1,p=1,"));
        state.ResumeTiming();
        // substr cuts the last piece to what is left, and the view over text avoids copying.
        for (std::size_t at = 0; at < text.size(); at += 65536)
            view->getTerminal().feed(std::string_view(text).substr(at, 65536));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Text16MiBWithoutImage(benchmark::State& state) { feedText(state, false); }
void BM_Text16MiBWithImageInScrollback(benchmark::State& state) { feedText(state, true); }
BENCHMARK(BM_Text16MiBWithoutImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text16MiBWithImageInScrollback)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which loads the platform plugin; a value
    // from the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
