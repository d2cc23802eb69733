#pragma once
// GlyphLine: a line of text drawn as the glyphs of one font at fixed
// advances, without Qt's text layout (itemizing and shaping each line is
// most of the time of a plain-text print job and of a display's repaint).
// Blanks are left out; the glyphs after them keep their places. A character
// the font has no glyph for is drawn from the font the text layout falls
// back to for it. It takes only what a monospaced line needs: a character
// without one glyph of its own, or one whose advance differs from what the
// text layout gives, is left to QPainter::drawText (Draw returns nothing).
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
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;

class GlyphLine {
public:
    // Draws with `font` (as the painter resolved it for its device, whose
    // metrics are `metrics`).
    void Use(const QFont& font, const QFontMetricsF& metrics);
    // Draws `text` with its baseline starting at `origin` and gives its
    // width; nothing (and nothing drawn) when the text layout must draw it.
    std::optional<qreal> Draw(QPainter& painter, QPointF origin, const QString& text);
    // Whether it draws with `font`, as Use last set it.
    bool Uses(const QFont& font) const { return used_ && usedFont_ == font; }

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        std::uint8_t font = 0; // in fonts_
        bool known = false;
        bool drawable = false;
    };
    // The glyphs of one line in one font.
    struct FontRun {
        QRawFont font;
        QVector<quint32> indexes;
        QVector<QPointF> positions;
    };
    const Glyph& GlyphOf(char16_t c);
    // The glyph the text layout draws c with when font_ has none.
    bool FallbackGlyphOf(QChar c, quint32& index, QRawFont& font) const;
    std::optional<std::uint8_t> RunOf(const QRawFont& font);

    QRawFont font_;
    QFont usedFont_;
    bool used_ = false;
    QFontMetricsF metrics_{QFont()};
    bool usable_ = false;
    std::array<Glyph, 256> latin1_{};
    std::unordered_map<char16_t, Glyph> others_;
    std::vector<FontRun> runs_; // [0]: font_, then the fallbacks met so far
    QGlyphRun run_;
};
