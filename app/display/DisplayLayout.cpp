/*
 * Turns a byte buffer into numbered display lines on request, without storing their text. HEX and
 * both lines follow by arithmetic from laidOut_, the number of bytes laid out so far; ASCII lines
 * also need starts_, the offset of each line's first byte, which grows as bytes are drawn.
 * Lengths, text and places are worked out by reading a line's bytes again, through a decoder when
 * the options call for one. laidOut_ may lag behind the buffer after StartOver, until CatchUp has
 * closed the gap.
 */
#include "app/display/DisplayLayout.h"

#include "platform/display/ByteChunks.h"
#include "platform/display/LineStore.h"

#include <algorithm>
#include <climits>

using namespace display_render;

namespace {

// The longest stretch of drawn bytes one ASCII line covers.
constexpr std::size_t kMaxAsciiSpan = kLineWidth + 2;
static_assert(kMaxAsciiSpan <= LineSource::kMaxLineLength);
static_assert(kBytesPerRow * kColumnsPerByte <= LineSource::kMaxLineLength);
// Lines are counted in int: past these the bytes stay in the buffer but
// show no further lines.
constexpr std::size_t kMaxLines = INT_MAX;
// Half the int range, because the both layout shows two lines a row and 2 * Rows() must still fit
// an int.
constexpr std::size_t kMaxRows = INT_MAX / 2;
constexpr std::size_t kDecodingCost = 4;

} // namespace

DisplayLayout::DisplayLayout(LineStore& lines, const ByteChunks& buffer, LineEndCaret lineEndCaret)
    : lines_(lines)
    , bytes_(buffer)
    , lineEndCaret_(lineEndCaret)
{
    // The store keeps a pointer to this object from here until the destructor takes it back, so
    // the store has to outlive the layout.
    lines_.SetSource(this);
}

DisplayLayout::~DisplayLayout()
{
    lines_.SetSource(nullptr);
}

// Bytes in front of from are left out of the display. All fields that describe lines are reset
// before the store is told, so that it can't be shown old line starts against the new mode.
// Nothing is drawn here: what the buffer holds behind from waits for CatchUp.
void DisplayLayout::StartOver(std::uint8_t mode, const TextOptions& options, std::size_t from)
{
    bytes_.StartOver(from);
    ++generation_;
    layout_ = LayoutOf(mode);
    options_ = options;
    decoder_ = TextDecoder(options);
    laidOut_ = 0;
    starts_.Clear();
    ascii_ = {};
    lineStyles_.clear();
    lineStyles_.shrink_to_fit();
    lines_.SourceChanged();
    lines_.Clear();
}

void DisplayLayout::SetModeIfEmpty(std::uint8_t mode, const TextOptions& options)
{
    // A display that already has bytes keeps its layout until StartOver, since starts_ and the
    // kept styles fit only the mode and options they were made with.
    if (!bytes_.Empty() || (layout_ == LayoutOf(mode) && options_ == options))
        return;
    layout_ = LayoutOf(mode);
    options_ = options;
    decoder_ = TextDecoder(options);
    laidOut_ = 0;
    starts_.Clear();
    ascii_ = {};
    lineStyles_.clear();
}

void DisplayLayout::DrawBuffered(std::size_t count)
{
    // This must be asked before the new bytes are taken, as they would themselves make the layout
    // look behind. During a rebuild the bytes are only taken; CatchUp reaches them later in their
    // order.
    const bool behind = Behind();
    bytes_.TakeBuffered(count);
    if (!behind)
        Draw(bytes_.Size());
}

void DisplayLayout::DrawUnbuffered(std::uint8_t b)
{
    const bool behind = Behind();
    bytes_.TakeUnbuffered(b);
    if (!behind)
        Draw(bytes_.Size());
}

std::size_t DisplayLayout::CatchUp(std::size_t budget)
{
    const std::size_t size = bytes_.Size();
    if (laidOut_ >= size)
        return 0;
    const std::size_t from = laidOut_;
    // Reading through the decoder costs about four times as much a byte: a
    // slice of the same budget takes a quarter of the bytes.
    const std::size_t cost = Decoding() ? kDecodingCost : 1;
    // At least one byte is taken, so even a budget of 0 moves on. With decoding, a budget of 4 MiB
    // lays out 1 MiB and reports 4 MiB used.
    const std::size_t bytes = std::max<std::size_t>(budget / cost, 1);
    // Only ASCII lays out byte by byte; the fixed-width layouts take all at once.
    const bool all = layout_ != kModeAscii || size - laidOut_ <= bytes;
    Draw(all ? size : laidOut_ + bytes);
    // The fixed-width layouts may take far more bytes than the budget in one go, so the reported
    // cost is capped at the budget.
    return std::min(budget, (laidOut_ - from) * cost);
}

void DisplayLayout::Draw(std::size_t upTo)
{
    if (upTo <= laidOut_)
        return;
    switch (layout_) {
    case kModeAscii:
        DrawAscii(upTo);
        return;
    case kModeBoth:
        DrawBoth(upTo);
        return;
    default:
        DrawHex(upTo);
        return;
    }
}

void DisplayLayout::SetHeld(bool held)
{
    if (held_ == held)
        return;
    // A hold stops only the caret and the scrolling; bytes are laid out all the while. Releasing
    // it therefore just moves to the end, with nothing to lay out again.
    held_ = held;
    if (held_)
        return;
    switch (layout_) {
    case kModeAscii:
        lines_.CaretToEnd();
        lines_.ScrollCaretIntoView();
        return;
    case kModeBoth:
        FollowBoth();
        return;
    default:
        FollowHex();
        return;
    }
}

void DisplayLayout::DrawHex(std::size_t upTo)
{
    // Laying out fixed-width rows is no more than moving this number: Rows and the line functions
    // derive everything else from it.
    laidOut_ = upTo;
    lines_.SourceChanged();
    if (!held_)
        FollowHex();
}

void DisplayLayout::FollowHex()
{
    if (laidOut_ == 0) {
        lines_.SetCaret(0, 0);
        return;
    }
    const int last = Rows() - 1;
    // With 16 bytes a row and 3 columns a byte, 18 bytes put the caret in row 1 at column 6. After
    // exactly 32 bytes it stands behind the full row 1, not at the start of a row 2 that doesn't
    // exist yet.
    const auto onLast = static_cast<int>(laidOut_ - static_cast<std::size_t>(last) * kBytesPerRow);
    lines_.SetCaret(last, onLast * kColumnsPerByte);
    lines_.ScrollCaretIntoView();
}

void DisplayLayout::DrawBoth(std::size_t upTo)
{
    laidOut_ = upTo;
    lines_.SourceChanged();
    if (!held_)
        FollowBoth();
}

void DisplayLayout::FollowBoth()
{
    if (laidOut_ == 0) {
        lines_.SetCaret(0, 0);
        return;
    }
    const int row = Rows() - 1;
    const auto onLast = static_cast<int>(laidOut_ - static_cast<std::size_t>(row) * kBytesPerRow);
    // The caret ends the hex line; the character line under it comes along.
    lines_.SetCaret(2 * row, onLast * kColumnsPerByte);
    lines_.ScrollCaretIntoView(1);
}

// Breaks the new bytes into lines and adds their starts to the index. The buffer hands them over
// in spans, so ascii_ and decoder_ carry the open line and any unfinished sequence from one span,
// and from one call, to the next. The caret is placed once, after the last span.
void DisplayLayout::DrawAscii(std::size_t upTo)
{
    std::ptrdiff_t caretLine = -1;
    int caretColumn = 0;
    std::size_t at = laidOut_;
    const bool decoding = Decoding();
    bytes_.ForEachSpan(laidOut_, upTo, [&](const std::uint8_t* data, std::size_t n) {
        const auto before = static_cast<std::ptrdiff_t>(starts_.Size());
        const LastCharacter last =
            decoding ? BreakDecodedLines(ascii_, decoder_, data, n, at,
                                         [this](std::uint64_t start) {
                                             // The start has to be added before NoteLineStyle,
                                             // which takes the line's number from the size of
                                             // starts_.
                                             starts_.Add(start);
                                             NoteLineStyle();
                                         })
                     : BreakAsciiLines(ascii_, data, n, at, [this](std::uint64_t start) { starts_.Add(start); });
        if (last.linesAdded >= 0) {
            caretLine = before + last.linesAdded - 1;
            caretColumn = last.column;
        }
        at += n;
    });
    laidOut_ = upTo;
    lines_.SourceChanged();
    if (held_)
        return;
    // ToEnd puts the caret in the last line even if that line is still empty. Otherwise the caret
    // stands behind the last character placed, and if there was none it isn't moved to a new
    // place; only the selection is collapsed.
    if (lineEndCaret_ == LineEndCaret::ToEnd)
        lines_.SetCaret(LineCount() - 1, ascii_.characters);
    else if (caretLine >= 0)
        lines_.SetCaret(static_cast<int>(std::min<std::ptrdiff_t>(caretLine, kMaxLines)), caretColumn);
    else
        lines_.CollapseSelection();
    lines_.ScrollCaretIntoView();
}

int DisplayLayout::Rows() const
{
    // Rounds up so that a partly filled row counts: at 16 bytes a row, 17 bytes make 2 rows and 0
    // bytes make none.
    return static_cast<int>(std::min<std::size_t>((laidOut_ + kBytesPerRow - 1) / kBytesPerRow, kMaxRows));
}

int DisplayLayout::LineCount() const
{
    switch (layout_) {
    case kModeAscii:
        return static_cast<int>(std::min<std::size_t>(starts_.Size(), kMaxLines));
    case kModeBoth:
        return 2 * Rows();
    default:
        return Rows();
    }
}

// Gives the bytes of an ASCII line as first up to, not including, end. The line must exist, which
// callers check. The last line has no next start and ends at laidOut_. The cap on the undecoded
// path is what keeps the callers' arrays of kMaxAsciiSpan bytes large enough.
void DisplayLayout::AsciiRange(int i, std::size_t& first, std::size_t& end) const
{
    const auto line = static_cast<std::size_t>(i);
    first = starts_[line];
    end = line + 1 < starts_.Size() ? starts_[line + 1] : laidOut_;
    // Without the decoder a line's bytes are few; the decoder bounds them by
    // its own rules.
    if (!Decoding())
        end = std::min(end, first + kMaxAsciiSpan);
}

int DisplayLayout::LineLength(int i) const
{
    if (i < 0 || i >= LineCount())
        return 0;
    if (layout_ != kModeAscii) {
        const std::size_t row =
            layout_ == kModeBoth ? static_cast<std::size_t>(i) / 2 : static_cast<std::size_t>(i);
        const std::size_t first = row * kBytesPerRow;
        // The last row may be short: with 18 bytes laid out and 16 a row, row 1 has 2 bytes and
        // the length covers just those.
        return static_cast<int>(std::min<std::size_t>(kBytesPerRow, laidOut_ - first)) * kColumnsPerByte;
    }
    // The open line's count is kept up to date while drawing, so asking for it, which happens
    // while bytes arrive, reads nothing from the buffer.
    if (i == LineCount() - 1)
        return ascii_.characters;
    if (Decoding())
        return DecodeLine(i, nullptr, nullptr);
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(i, first, end);
    std::uint8_t bytes[kMaxAsciiSpan];
    bytes_.Copy(first, end - first, bytes);
    return AsciiLineLength(bytes, static_cast<int>(end - first));
}

int DisplayLayout::CopyLine(int i, char* to) const
{
    if (i < 0 || i >= LineCount())
        return 0;
    std::uint8_t bytes[kMaxAsciiSpan];
    if (layout_ != kModeAscii) {
        const std::size_t row =
            layout_ == kModeBoth ? static_cast<std::size_t>(i) / 2 : static_cast<std::size_t>(i);
        const std::size_t first = row * kBytesPerRow;
        const std::size_t count = std::min<std::size_t>(kBytesPerRow, laidOut_ - first);
        bytes_.Copy(first, count, bytes);
        const bool characters = layout_ == kModeBoth && i % 2 == 1;
        return characters ? CharacterLine(bytes, static_cast<int>(count), to)
                          : HexLine(bytes, static_cast<int>(count), to);
    }
    if (Decoding())
        return DecodeLine(i, nullptr, to);
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(i, first, end);
    bytes_.Copy(first, end - first, bytes);
    return AsciiLine(bytes, static_cast<int>(end - first), to);
}

int DisplayLayout::CopyCells(int i, TextCell* to) const
{
    // Only decoded lines need cells made here. Everything else, an index out of range included,
    // goes to the base class.
    if (Decoding() && i >= 0 && i < LineCount())
        return DecodeLine(i, to, nullptr);
    return LineSource::CopyCells(i, to);
}

int DisplayLayout::DecodeLine(int i, TextCell* cells, char* text) const
{
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(i, first, end);
    // The argument after the style tells whether another line follows, that is, whether this one
    // is complete or may still grow.
    return DecodedLine(bytes_, first, end, options_, StyleAt(i), i + 1 < LineCount(), cells, text);
}

void DisplayLayout::NoteLineStyle()
{
    // Lines come in order, so entry k belongs to line k * kStyleStride. Keeping one style per
    // stride saves memory, and StyleAt pays for it by reading at most a stride of lines.
    if (options_.escapes == AnsiEscapes::Colours && (starts_.Size() - 1) % kStyleStride == 0)
        lineStyles_.push_back(decoder_.Style());
}

// A line starts with no escape sequence under way, so the style at its start
// is the style after reading every byte in front of it: from the kept style
// of the nearest kStyleStride-th line before, read on to the line.
std::uint8_t DisplayLayout::StyleAt(int line) const
{
    const auto kept = static_cast<std::size_t>(line) / kStyleStride;
    if (options_.escapes != AnsiEscapes::Colours || line < 0 || kept >= lineStyles_.size())
        return 0;
    const std::size_t from = kept * kStyleStride;
    if (from == static_cast<std::size_t>(line))
        return lineStyles_[kept];
    struct Sink {
        void Plain(std::uint64_t, const std::uint8_t*, std::size_t, std::uint8_t) {}
        void Character(std::uint64_t, char32_t, std::uint8_t) {}
        void LineEnd(std::uint64_t) {}
        void SequenceEnd(std::uint64_t) {}
    } sink;
    TextDecoder decoder(options_, lineStyles_[kept]);
    const std::size_t first = starts_[from];
    // The sink drops every position, so the same one can be passed for each span; only the
    // decoder's style matters here.
    bytes_.ForEachSpan(first, starts_[static_cast<std::size_t>(line)],
                       [&](const std::uint8_t* data, std::size_t n) { decoder.Read(data, n, first, sink); });
    return decoder.Style();
}

// An ASCII line that another follows goes on in it unless the next one
// starts after a line end: the second line end starts a line behind itself,
// the width rule in front of the byte it meets. HEX and both lines are
// copied as they look.
bool DisplayLayout::LineContinues(int i) const
{
    if (layout_ != kModeAscii || i < 0 || i + 1 >= LineCount())
        return false;
    // The byte just in front of the next line's start tells how that line came about. Line i lies
    // before it, so there is a byte to read.
    const std::size_t next = starts_[static_cast<std::size_t>(i) + 1];
    std::uint8_t before = 0;
    bytes_.Copy(next - 1, 1, &before);
    return CopyJoinsLines(before);
}

// Calls f(position) with the first byte of each character of ASCII line i,
// read through the decoder.
template <typename F>
void DisplayLayout::ForEachCharacterStart(int i, F&& f) const
{
    struct Sink {
        F& f;
        int characters = 0;
        void Plain(std::uint64_t position, const std::uint8_t*, std::size_t n, std::uint8_t)
        {
            // Counting stops at kLineWidth, so f never gets more starts than a line has columns. A
            // plain byte is a character of its own, whereas Character reports one start for all
            // the bytes that make it up.
            for (std::size_t k = 0; k < n && characters < kLineWidth; ++k, ++characters)
                f(static_cast<std::size_t>(position + k));
        }
        void Character(std::uint64_t position, char32_t, std::uint8_t) { Plain(position, nullptr, 1, 0); }
        void LineEnd(std::uint64_t) {}
        void SequenceEnd(std::uint64_t) {}
    } sink{f};
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(i, first, end);
    TextDecoder decoder(options_, StyleAt(i));
    std::size_t at = first;
    bytes_.ForEachSpan(first, end, [&](const std::uint8_t* data, std::size_t n) {
        decoder.Read(data, n, at, sink);
        at += n;
    });
    // In a line that another follows, an unfinished character at the end is final and is flushed
    // out. In the last line the missing bytes may still arrive, so it isn't counted.
    if (i + 1 < LineCount())
        decoder.Flush(sink);
}

int DisplayLayout::AsciiLineOf(std::size_t offset) const
{
    // The last line starting at or before offset.
    std::size_t low = 0;
    std::size_t high = std::min<std::size_t>(starts_.Size(), kMaxLines);
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (starts_[middle] <= offset)
            low = middle;
        else
            high = middle;
    }
    return static_cast<int>(low);
}

// Turns a number of bytes from a line's start into a column. When decoding, a character counts as
// soon as its first byte lies in front of the place: for a two-byte character at the line's start,
// counts 1 and 2 both give column 1.
TextPos DisplayLayout::AsciiPlace(int line, std::size_t count) const
{
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(line, first, end);
    if (Decoding()) {
        // The characters that start in front of the place.
        int column = 0;
        ForEachCharacterStart(line, [&](std::size_t start) { column += start < first + count ? 1 : 0; });
        return {line, column};
    }
    // Keeps the copy inside the array when the place lies behind the bytes the line covers.
    count = std::min(count, end - first);
    std::uint8_t bytes[kMaxAsciiSpan];
    bytes_.Copy(first, count, bytes);
    return {line, AsciiLineLength(bytes, static_cast<int>(count))};
}

TextPos DisplayLayout::PositionBefore(std::size_t offset) const
{
    if (offset >= laidOut_)
        return lines_.End();
    if (layout_ == kModeAscii) {
        const int line = AsciiLineOf(offset);
        return AsciiPlace(line, offset - starts_[static_cast<std::size_t>(line)]);
    }
    const std::size_t row = std::min(offset / kBytesPerRow, kMaxRows - 1);
    const int column = static_cast<int>(offset - row * kBytesPerRow) * kColumnsPerByte;
    const int line = static_cast<int>(layout_ == kModeBoth ? 2 * row : row);
    return {line, std::min(column, kBytesPerRow * kColumnsPerByte)};
}

TextPos DisplayLayout::PositionAfter(std::size_t end) const
{
    if (end == 0 || laidOut_ == 0)
        return {};
    end = std::min(end, laidOut_);
    if (layout_ == kModeAscii) {
        const int line = AsciiLineOf(end - 1);
        return AsciiPlace(line, end - starts_[static_cast<std::size_t>(line)]);
    }
    const TextPos last = PositionBefore(end - 1);
    // Behind the two hex digits, before the blank.
    return {last.line, last.column + 2};
}

// The way back from a place to a byte offset. A place above the text or in an empty display gives
// 0, one below the last line gives laidOut_, and one to the right of a line's text gives that
// line's end.
std::size_t DisplayLayout::ByteAt(TextPos place) const
{
    if (laidOut_ == 0 || place.line < 0)
        return 0;
    if (place.line >= LineCount())
        return laidOut_;
    if (layout_ != kModeAscii) {
        const auto row = static_cast<std::size_t>(layout_ == kModeBoth ? place.line / 2 : place.line);
        // A place inside a byte's cells counts as behind it.
        const auto inRow = static_cast<std::size_t>(std::max(0, place.column) + kColumnsPerByte - 1) / kColumnsPerByte;
        return std::min(laidOut_, row * kBytesPerRow + std::min<std::size_t>(inRow, kBytesPerRow));
    }
    std::size_t first = 0;
    std::size_t end = 0;
    AsciiRange(place.line, first, end);
    if (Decoding()) {
        // The first byte of the character at the place, or the line's end.
        if (place.column <= 0)
            return first;
        // end stays the answer when the line has no character at that column.
        std::size_t found = end;
        int at = 0;
        ForEachCharacterStart(place.line, [&](std::size_t start) {
            if (at++ == place.column)
                found = start;
        });
        return found;
    }
    std::uint8_t bytes[kMaxAsciiSpan];
    bytes_.Copy(first, end - first, bytes);
    for (std::size_t k = 0; k < end - first; ++k) {
        // Finds the shortest run of bytes that fills place.column columns, so bytes behind it that
        // add no column are not passed over. Column 0 is met by the empty run and gives first.
        if (AsciiLineLength(bytes, static_cast<int>(k)) >= place.column)
            return first + k;
    }
    return end;
}

std::size_t DisplayLayout::FirstByteOfLine(int i) const
{
    if (i < 0)
        return 0;
    if (i >= LineCount())
        return laidOut_;
    if (layout_ == kModeAscii)
        return starts_[static_cast<std::size_t>(i)];
    // Both lines of a pair give the same first byte.
    const auto row = static_cast<std::size_t>(layout_ == kModeBoth ? i / 2 : i);
    return std::min(laidOut_, row * kBytesPerRow);
}

int DisplayLayout::AsciiFreshLineBefore(int line, int maxBack) const
{
    line = std::min(line, LineCount() - 1);
    for (int i = line; i > 0 && i >= line - maxBack; --i) {
        std::uint8_t before = 0;
        bytes_.Copy(starts_[static_cast<std::size_t>(i)] - 1, 1, &before);
        if (IsLineEnd(before))
            return i;
    }
    return 0;
}
