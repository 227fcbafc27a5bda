#include "EditorUI/TextView/EditorLineBuilder.h"

#include "EditorUI/TextView/EditorSyntaxColorMap.h"

#include "Unicode/Graphemes.h"

#include <QFontMetricsF>

#include <map>

namespace EditorUI {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

std::u16string_view view(QStringView text) { return { reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()) }; }

} // namespace

EditorLineBuilder::EditorLineBuilder(EditorEngine::EditorThemeRef theme, const QFont& font, double charWidth)
    : theme_(std::move(theme)), font_(font), charWidth_(charWidth), grid_ { charWidth, 4, 0 }
{
    font_.setKerning(false);
    font_.setStyleStrategy(QFont::PreferDefault);
    const QFontMetricsF metrics(font_);
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    cache_.useFonts({ font_, font_, font_, font_ });
}

QString EditorLineBuilder::cappedText(QStringView text)
{
    if (text.size() <= lengthLimit)
        return text.toString();
    // Cut at the start of the cluster that holds unit 4095, so no character is split.
    const QStringView head = text.first(lengthLimit + 8 < text.size() ? lengthLimit + 8 : text.size());
    qint64 cut = lengthLimit - 1;
    const auto bounds = Unicode::Graphemes::boundaries(view(head));
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (bounds[i] <= lengthLimit - 1 && lengthLimit - 1 < bounds[i + 1]) {
            cut = bounds[i];
            break;
        }
    }
    return text.first(cut).toString() + QChar(0x2026);
}

EditorLineBuilder::Window EditorLineBuilder::window(QStringView line, qint64 firstColumn, qint64 lastColumn, int tabSize, bool hasTabs)
{
    const qint64 length = line.size();
    if (length <= lengthLimit)
        return { 0, length, 0 };
    constexpr qint64 block = lengthLimit / 4;
    // Units and visual columns walked together: a tab takes a column or more, any other unit one.
    qint64 unit = 0;
    qint64 column = 0;
    const auto step = [&] {
        if (!hasTabs) {
            // One column a unit: straight to the target, which the callers' loops then meet.
            ++column;
            ++unit;
            return;
        }
        column = line[unit] == u'\t' ? (column / tabSize + 1) * tabSize : column + 1;
        ++unit;
    };
    const auto jump = [&](qint64 target) {
        if (!hasTabs && unit < length && column < target) {
            unit = std::min(length, std::max(unit, target));
            column = unit;
        }
    };
    jump(firstColumn);
    while (unit < length && column < firstColumn)
        step();
    qint64 start = std::max<qint64>(0, (unit / block - 1) * block);
    // Back to the start of a character: not inside a surrogate pair, not on a combining mark.
    while (start > 0 && (QChar::isLowSurrogate(line[start].unicode()) || line[start].isMark()))
        --start;
    unit = 0;
    column = 0;
    jump(start);
    while (unit < start)
        step();
    const qint64 startColumn = column;
    jump(lastColumn);
    while (unit < length && column < lastColumn)
        step();
    qint64 end = std::min(length, std::max(start + lengthLimit, (unit / block + 2) * block));
    if (end < length && QChar::isLowSurrogate(line[end].unicode()))
        ++end;
    return { start, end, startColumn };
}

EditorLineGlyphs EditorLineBuilder::build(QStringView line, const QList<LineToken>& tokens)
{
    return layOut(cappedText(line), tokens, 0, 0);
}

EditorLineGlyphs EditorLineBuilder::build(QStringView line, const QList<LineToken>& tokens, const Window& window)
{
    const qint64 start = std::clamp<qint64>(window.start, 0, line.size());
    const qint64 end = std::clamp<qint64>(window.end, start, line.size());
    return layOut(line.mid(start, end - start), tokens, start, window.column);
}

EditorLineGlyphs EditorLineBuilder::layOut(QStringView text, const QList<LineToken>& tokens, qint64 tokenShift, qint64 firstColumn)
{
    EditorLineGlyphs result;
    result.layoutLength = text.size();
    result.firstColumn = firstColumn;
    result.endColumn = firstColumn;
    if (text.isEmpty())
        return result;

    // Colour of every unit: the text colour, then each token piece over it, later pieces winning.
    const QColor plain = theme_->textForeground();
    std::vector<QColor> colors(std::size_t(text.size()), plain);
    const qint64 length = text.size();
    for (const LineToken& token : tokens) {
        const LineToken piece { token.start - tokenShift, token.end - tokenShift, token.kind };
        const qint64 s = std::max<qint64>(piece.start, 0);
        const qint64 lo = std::min(length, s);
        const qint64 hi = std::min(length, std::max(piece.end, lo));
        if (s >= hi)
            continue;
        const QColor color = EditorSyntaxColorMap::color(piece.kind, *theme_);
        std::fill(colors.begin() + lo, colors.begin() + hi, color);
    }

    std::vector<std::int32_t> bounds;
    if (isAscii(text)) {
        bounds.resize(std::size_t(length) + 1);
        for (qint64 i = 0; i <= length; ++i)
            bounds[std::size_t(i)] = std::int32_t(i);
    } else {
        bounds = Unicode::Graphemes::boundaries(view(text));
    }

    // Runs by (font, colour), in first-seen order.
    struct Pending {
        std::vector<quint32> glyphs;
        QVector<QPointF> positions;
    };
    std::map<std::pair<std::uint32_t, QRgb>, Pending> pending;
    std::vector<std::pair<std::uint32_t, QRgb>> order;
    // Columns count from the line's start (tab stops), x from the first laid-out column.
    qint64 column = firstColumn;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const qint64 start = bounds[i];
        const qint64 end = bounds[i + 1];
        const QStringView cluster = QStringView(text).mid(start, end - start);
        const qint64 nextColumn = cluster.size() == 1 && cluster[0] == u'\t' ? (column / 4 + 1) * 4 : column + (end - start);
        if (!(cluster.size() == 1 && (cluster[0] == u' ' || cluster[0] == u'\t'))) {
            const double x = charWidth_ * double(column - firstColumn);
            const QRgb rgba = colors[std::size_t(start)].rgba();
            for (const auto& glyph : cache_.glyphs(cluster, 0)) {
                const auto key = std::pair { glyph.font, rgba };
                auto [it, inserted] = pending.try_emplace(key);
                if (inserted)
                    order.push_back(key);
                it->second.glyphs.push_back(glyph.index);
                it->second.positions.append(QPointF(x + glyph.offset.x(), glyph.offset.y()));
                ++result.glyphCount;
            }
        }
        column = nextColumn;
    }
    result.endColumn = column;
    for (const auto& key : order) {
        Pending& run = pending[key];
        QGlyphRun glyphRun;
        glyphRun.setRawFont(cache_.font(key.first));
        glyphRun.setGlyphIndexes(QVector<quint32>(run.glyphs.begin(), run.glyphs.end()));
        glyphRun.setPositions(run.positions);
        result.runs.push_back({ glyphRun, QColor::fromRgba(key.second) });
    }
    return result;
}

} // namespace EditorUI
