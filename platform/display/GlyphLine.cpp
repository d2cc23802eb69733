/*
 * Draws a line as positioned glyphs, or declines before anything is painted. Use sets the font and
 * empties the caches; Draw then looks up each character through GlyphOf, which examines it once
 * and remembers the answer. The glyphs are sorted into one FontRun per raw font, and the runs are
 * painted only after the whole text has passed. Until Use has been given a valid font, Draw
 * returns nothing.
 */
#include "platform/display/GlyphLine.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// How far a glyph's advance may stray from the text layout's.
constexpr qreal kAdvanceTolerance = 1e-3;
// Fonts a line may draw from: its own and the fallbacks of the characters it
// lacks (the glyph's font is kept in a byte).
constexpr std::size_t kMaxFonts = 16;

} // namespace

void GlyphLine::Use(const QFont& font, const QFontMetricsF& metrics)
{
    font_ = QRawFont::fromFont(font);
    usedFont_ = font;
    used_ = true;
    metrics_ = metrics;
    latin1_ = {};
    others_.clear();
    usable_ = font_.isValid();
    runs_.clear();
    // Run 0 is font_ itself, the run a Glyph refers to by default. Cached glyphs hold indexes into
    // runs_, so the caches and the runs must be reset together.
    runs_.push_back({font_, {}, {}});
    run_ = QGlyphRun();
}

bool GlyphLine::FallbackGlyphOf(QChar c, quint32& index, QRawFont& font) const
{
    QTextLayout layout(QString(c), usedFont_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Glyph index 0 means a missing glyph. A character laid out as several glyphs or runs cannot
    // be cached as one index, so it is refused too.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].glyphIndexes()[0] == 0)
        return false;
    index = runs[0].glyphIndexes()[0];
    font = runs[0].rawFont();
    return font.isValid();
}

std::optional<std::uint8_t> GlyphLine::RunOf(const QRawFont& font)
{
    for (std::size_t k = 0; k < runs_.size(); ++k) {
        if (runs_[k].font == font)
            return static_cast<std::uint8_t>(k);
    }
    // A character needing a seventeenth font stays cached as not drawable until the next Use.
    if (runs_.size() >= kMaxFonts)
        return std::nullopt;
    runs_.push_back({font, {}, {}});
    return static_cast<std::uint8_t>(runs_.size() - 1);
}

const GlyphLine::Glyph& GlyphLine::GlyphOf(char16_t c)
{
    Glyph& glyph = c < latin1_.size() ? latin1_[c] : others_[c];
    if (glyph.known)
        return glyph;
    // Set before the tests, so that a character failing one of them is remembered as not drawable
    // and is not examined again.
    glyph.known = true;
    const QChar character(c);
    QList<quint32> indexes = font_.glyphIndexesForString(QString(character));
    QRawFont font = font_;
    if (indexes.size() != 1)
        return glyph;
    // On success the fallback call overwrites both the index and the font, so the advance below is
    // measured in the font that will draw the glyph.
    if (indexes[0] == 0 && !FallbackGlyphOf(character, indexes[0], font))
        return glyph;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
    const qreal advance = advances.isEmpty() ? -1 : advances[0].x();
    // The text layout's advance decides: a glyph placed elsewhere would move the columns.
    if (std::abs(advance - metrics_.horizontalAdvance(character)) > kAdvanceTolerance)
        return glyph;
    const std::optional<std::uint8_t> run = RunOf(font);
    if (!run)
        return glyph;
    glyph.index = indexes[0];
    glyph.advance = advance;
    glyph.font = *run;
    glyph.drawable = true;
    return glyph;
}

std::optional<qreal> GlyphLine::Draw(QPainter& painter, QPointF origin, const QString& text)
{
    if (!usable_)
        return std::nullopt;
    // Only the glyph lists are emptied; the fonts keep their places because cached glyphs point to
    // them by index.
    for (FontRun& run : runs_) {
        run.indexes.clear();
        run.positions.clear();
    }
    qreal x = 0;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (character.isSurrogate() || (c < 0x20 && c != ' '))
            return std::nullopt;
        const Glyph& glyph = GlyphOf(c);
        if (!glyph.drawable)
            return std::nullopt;
        if (c != ' ') {
            FontRun& run = runs_[glyph.font];
            run.indexes.append(glyph.index);
            run.positions.append(QPointF(x, 0));
        }
        // Blanks advance x although they add no glyph: with advances of 7, the b of "a b" is
        // placed at 14.
        x += glyph.advance;
    }
    for (const FontRun& run : runs_) {
        if (run.indexes.isEmpty())
            continue;
        run_.setRawFont(run.font);
        run_.setGlyphIndexes(run.indexes);
        run_.setPositions(run.positions);
        painter.drawGlyphRun(origin, run_);
    }
    return x;
}
