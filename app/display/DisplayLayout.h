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
// ASCII lines read the bytes under the text options (TextOptions): with
// other than Latin-1 and escapes shown, a TextDecoder says what each byte
// shows, and with colours the index also keeps the style at the start of
// every 16th line (none while they are off); a line's style is read on from
// there.
//
// The mode and the options are taken when the display starts over, or at
// once while it is empty; a display that has bytes keeps the layout it has
// until it starts over.
//
// Threads: the store's thread. Errors: none; drawing cannot fail.
#include "app/display/DisplayRender.h"
#include "app/display/DrawnBytes.h"
#include "app/display/TextDecoder.h"
#include "app/display/TextOptions.h"
#include "platform/display/LineSource.h"
#include "platform/display/LineStore.h"
#include "platform/display/LineStarts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
    void StartOver(std::uint8_t mode, const TextOptions& options, std::size_t from);
    // Takes the mode and options now if the display has no bytes.
    void SetModeIfEmpty(std::uint8_t mode, const TextOptions& options);

    // The buffer's last count bytes were just appended: draws them.
    void DrawBuffered(std::size_t count);
    // Draws b, which the buffer does not hold (yet).
    void DrawUnbuffered(std::uint8_t b);
    // b was just appended to the buffer (after being drawn).
    void Recorded(std::uint8_t b) { bytes_.Recorded(b); }

    // Held: bytes go on being laid out, but the caret, the selection and
    // the view are left as they are. Releasing puts the caret where the
    // drawing rule would have it after the newest byte, with an empty
    // selection, and asks for it to be scrolled into view.
    bool Held() const { return held_; }
    void SetHeld(bool held);

    // Whether some of the display's bytes are not laid out yet.
    bool Behind() const { return laidOut_ < bytes_.Size(); }
    // Lays out up to `budget` more bytes (HEX and both: all of them at
    // once, whatever the budget; through the decoder a byte counts four);
    // returns how much of the budget it used.
    std::size_t CatchUp(std::size_t budget);

    // The ASCII line-end pending flag. It counts only while the display has
    // ASCII lines (the first byte drawn into an empty display clears it, and
    // HEX and both do not use it), so it reads false otherwise.
    bool LineEndPending() const
    {
        return layout_ == display_render::kModeAscii && ascii_.hasLine && ascii_.lineEndPending;
    }
    const DrawnBytes& Bytes() const { return bytes_; }

    // Drawn bytes and places in the text, under the drawing rules (offsets
    // count the display's drawn bytes from 0). Only bytes laid out so far
    // have a place: offsets are cut at LaidOut().
    //   PositionBefore(offset): the place in front of byte `offset`; the end
    //     of the text for LaidOut();
    //   PositionAfter(end): the place behind byte end - 1 (0,0 for 0);
    //   ByteAt(place): the first byte drawn at or after the place.
    // In HEX and both a byte's place is its two hex digits (in both, on the
    // row's hex line); in ASCII a line end (CR, LF) has no character of its
    // own and sits behind the line's last character, and so do the bytes
    // that show nothing under the text options (a hidden escape, the rest of
    // a UTF-8 character): a place counts the characters that start before it.
    std::size_t LaidOut() const { return laidOut_; }
    // The layout the lines have now (kModeAscii, kModeHex or kModeBoth).
    std::uint8_t Layout() const { return layout_; }
    // The text options the lines read their bytes with.
    const TextOptions& Options() const { return options_; }
    // The first drawn byte of line i (in both: of its row); LaidOut() for a
    // line past the last.
    std::size_t FirstByteOfLine(int i) const;
    // The nearest ASCII line at or before `line`, at most maxBack lines
    // back, where the line rules start afresh (the first line, or one that
    // starts behind a line end); 0 when there is none that near.
    int AsciiFreshLineBefore(int line, int maxBack) const;
    // Changes whenever the display starts over (offsets taken before then
    // may name other bytes now).
    std::uint64_t Generation() const { return generation_; }
    TextPos PositionBefore(std::size_t offset) const;
    TextPos PositionAfter(std::size_t end) const;
    std::size_t ByteAt(TextPos place) const;

private:
    // LineSource.
    int LineCount() const override;
    int LineLength(int i) const override;
    int CopyLine(int i, char* to) const override;
    bool LineContinues(int i) const override;
    int CopyCells(int i, TextCell* to) const override;

    // The block rules, one per layout: draw the bytes [laidOut_, upTo).
    void DrawHex(std::size_t upTo);
    void DrawBoth(std::size_t upTo);
    void DrawAscii(std::size_t upTo);
    void Draw(std::size_t upTo);

    int Rows() const;
    // The caret after the newest byte of a HEX or both display.
    void FollowHex();
    void FollowBoth();
    // Whether ASCII lines are read through the decoder.
    bool Decoding() const { return layout_ == display_render::kModeAscii && options_ != TextOptions{}; }
    // Reads ASCII line i through a decoder into cells or 8-bit text (either
    // may be null); returns the line's length.
    int DecodeLine(int i, TextCell* cells, char* text) const;
    void NoteLineStyle();
    // Calls f(position) with the first byte of each character of ASCII line
    // i, read through the decoder.
    template <typename F>
    void ForEachCharacterStart(int i, F&& f) const;
    std::uint8_t StyleAt(int line) const;
    // The drawn bytes of ASCII line i: [first, end).
    void AsciiRange(int i, std::size_t& first, std::size_t& end) const;
    // The ASCII line that holds drawn byte `offset` (< laidOut_).
    int AsciiLineOf(std::size_t offset) const;
    // The text place with `count` of ASCII line i's bytes in front of it.
    TextPos AsciiPlace(int line, std::size_t count) const;

    LineStore& lines_;
    DrawnBytes bytes_;
    const display_render::LineEndCaret lineEndCaret_;
    std::uint8_t layout_ = display_render::kModeAscii;
    std::size_t laidOut_ = 0;
    std::uint64_t generation_ = 0;
    bool held_ = false;
    LineStarts starts_;
    display_render::AsciiBreaking ascii_;
    TextOptions options_;
    TextDecoder decoder_;
    // With colours, the style at the start of every kStyleStride-th line
    // (one byte per so many lines); none otherwise.
    static constexpr std::size_t kStyleStride = 16;
    std::vector<std::uint8_t> lineStyles_;
};
