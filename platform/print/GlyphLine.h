#pragma once
// GlyphLine: a line of text drawn as the glyphs of one font at fixed
// advances, without Qt's text layout (itemizing and shaping each line is
// most of a plain-text print job's time). Blanks are left out; the glyphs
// after them keep their places. It takes only what a monospaced line needs:
// a character the font has no glyph for, or a font whose advances differ
// from what the text layout gives, is left to QPainter::drawText (Draw
// returns false).
//
// Threads: the thread of the painter it draws with. Errors: none.
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <unordered_map>

class QPainter;

class GlyphLine {
public:
    // Draws with `font` (as the painter resolved it for its device, whose
    // metrics are `metrics`).
    void Use(const QFont& font, const QFontMetricsF& metrics);
    // Draws `text` with its baseline starting at `origin`; false when it
    // must be drawn by the text layout instead.
    bool Draw(QPainter& painter, QPointF origin, const QString& text);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        bool known = false;
        bool drawable = false;
    };
    const Glyph& GlyphOf(char16_t c);

    QRawFont font_;
    QFontMetricsF metrics_{QFont()};
    bool usable_ = false;
    std::array<Glyph, 256> latin1_{};
    std::unordered_map<char16_t, Glyph> others_;
    QGlyphRun run_;
    QVector<quint32> indexes_;
    QVector<QPointF> positions_;
};
