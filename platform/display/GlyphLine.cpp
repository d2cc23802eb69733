#include "platform/display/GlyphLine.h"

#include <QPainter>

#include <cmath>

namespace {

// How far a glyph's advance may stray from the text layout's.
constexpr qreal kAdvanceTolerance = 1e-3;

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
    run_ = QGlyphRun();
    run_.setRawFont(font_);
}

const GlyphLine::Glyph& GlyphLine::GlyphOf(char16_t c)
{
    Glyph& glyph = c < latin1_.size() ? latin1_[c] : others_[c];
    if (glyph.known)
        return glyph;
    glyph.known = true;
    const QChar character(c);
    const QList<quint32> indexes = font_.glyphIndexesForString(QString(character));
    if (indexes.size() != 1 || indexes[0] == 0)
        return glyph;
    const QList<QPointF> advances = font_.advancesForGlyphIndexes(indexes);
    const qreal advance = advances.isEmpty() ? -1 : advances[0].x();
    // The text layout's advance decides: a glyph placed elsewhere would move the columns.
    if (std::abs(advance - metrics_.horizontalAdvance(character)) > kAdvanceTolerance)
        return glyph;
    glyph.index = indexes[0];
    glyph.advance = advance;
    glyph.drawable = true;
    return glyph;
}

std::optional<qreal> GlyphLine::Draw(QPainter& painter, QPointF origin, const QString& text)
{
    if (!usable_)
        return std::nullopt;
    indexes_.clear();
    positions_.clear();
    qreal x = 0;
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (character.isSurrogate() || (c < 0x20 && c != ' '))
            return std::nullopt;
        const Glyph& glyph = GlyphOf(c);
        if (!glyph.drawable)
            return std::nullopt;
        if (c != ' ') {
            indexes_.append(glyph.index);
            positions_.append(QPointF(x, 0));
        }
        x += glyph.advance;
    }
    if (indexes_.isEmpty())
        return x;
    run_.setGlyphIndexes(indexes_);
    run_.setPositions(positions_);
    painter.drawGlyphRun(origin, run_);
    return x;
}
