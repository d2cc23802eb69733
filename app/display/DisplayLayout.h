#pragma once
// DisplayLayout: the lines of one display (a receive display or a transmit
// field), made from the bytes it has drawn (DrawnBytes, mostly the channel's
// buffer itself) and a compact index, with the drawing rules of
// DisplayRender. It is the source of the display's LineStore, which holds
// none of their text:
//   - HEX and both: 20 bytes a line or a row, so a line is arithmetic over
//     the bytes and there is no index;
//   - ASCII: the start of each line (LineStarts, about two bytes a line),
//     from the CR/LF and 60-character rules.
// A block of bytes is drawn with one call per mode: the index grows, and the
// caret, the selection and the scroll request end as DrawByte would leave
// them after the block's last byte.
//
// Starting over in another mode rebuilds only the index: none for HEX and
// both; for ASCII the bytes are laid out in slices of a given size
// (CatchUp), while bytes that arrive meanwhile join the end. Until it has
// caught up the display shows the lines laid out so far; once it has, lines
// and caret are those of drawing every byte anew.
//
// The mode is taken when the display starts over, or at once while it is
// empty; a display that has bytes keeps the layout it has until it starts
// over.
//
// Threads: the store's thread. Errors: none; drawing cannot fail.
#include "app/display/DisplayRender.h"
#include "app/display/DrawnBytes.h"
#include "platform/display/LineSource.h"
#include "platform/display/LineStarts.h"

#include <cstddef>
#include <cstdint>

class ByteChunks;
class LineStore;

class DisplayLayout final : private LineSource {
public:
    // Attaches itself as the store's source; the store and the buffer are
    // not owned and must outlive it.
    DisplayLayout(LineStore& lines, const ByteChunks& buffer, display_render::LineEndCaret lineEndCaret);
    ~DisplayLayout();
    DisplayLayout(const DisplayLayout&) = delete;
    DisplayLayout& operator=(const DisplayLayout&) = delete;

    // Empties the display (its lines, caret and selection) and makes the
    // buffer's bytes from `from` on its bytes, laid out in `mode`; call
    // CatchUp to lay them out.
    void StartOver(std::uint8_t mode, std::size_t from);
    // Takes the mode now if the display has no bytes.
    void SetModeIfEmpty(std::uint8_t mode);

    // The buffer's last count bytes were just appended: draws them.
    void DrawBuffered(std::size_t count);
    // Draws b, which the buffer does not hold (yet).
    void DrawUnbuffered(std::uint8_t b);
    // b was just appended to the buffer (after being drawn).
    void Recorded(std::uint8_t b) { bytes_.Recorded(b); }

    // Whether some of the display's bytes are not laid out yet.
    bool Behind() const { return laidOut_ < bytes_.Size(); }
    // Lays out up to `budget` more bytes (HEX and both: all of them at
    // once, whatever the budget); returns how many it laid out.
    std::size_t CatchUp(std::size_t budget);

    // The ASCII line-end pending flag. It counts only while the display has
    // ASCII lines (the first byte drawn into an empty display clears it, and
    // HEX and both do not use it), so it reads false otherwise.
    bool LineEndPending() const
    {
        return layout_ == display_render::kModeAscii && ascii_.hasLine && ascii_.lineEndPending;
    }
    const DrawnBytes& Bytes() const { return bytes_; }

private:
    // LineSource.
    int LineCount() const override;
    int LineLength(int i) const override;
    int CopyLine(int i, char* to) const override;
    bool LineContinues(int i) const override;

    // The block rules, one per layout: draw the bytes [laidOut_, upTo).
    void DrawHex(std::size_t upTo);
    void DrawBoth(std::size_t upTo);
    void DrawAscii(std::size_t upTo);
    void Draw(std::size_t upTo);

    int Rows() const;
    // The drawn bytes of ASCII line i: [first, end).
    void AsciiRange(int i, std::size_t& first, std::size_t& end) const;

    LineStore& lines_;
    DrawnBytes bytes_;
    const display_render::LineEndCaret lineEndCaret_;
    std::uint8_t layout_ = display_render::kModeAscii;
    std::size_t laidOut_ = 0;
    LineStarts starts_;
    display_render::AsciiBreaking ascii_;
};
