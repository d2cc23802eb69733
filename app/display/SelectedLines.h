#pragma once
// SelectedLines: the lines of a display's selection, captured on the UI
// thread (Capture) so that another thread can make them (ForEach) while the
// display goes on receiving: a snapshot of the display's bytes from a line
// where the drawing rules can start afresh, and the layout's mode. The
// lines are made with the drawing rules of DisplayRender (HexLine,
// CharacterLine; for ASCII BreakAsciiLines and AsciiLine from that line on,
// or under the text options BreakDecodedLines and DecodedLine), so they equal
// the display's own lines as shown, and the copy-join rule of
// DisplayLayout::LineContinues.
//
// ASCII lines are laid out again from the nearest line at most
// kSyncSearchLines before the selection that starts behind a line end (the
// rules start afresh there), else from the display's first byte.
//
// Threads: Capture on the UI thread; ForEach on any one thread.
// Errors: none; ForEach returns false when stopped.
#include "app/display/DisplayLayout.h"
#include "platform/display/ByteSnapshot.h"
#include "platform/display/LineStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

struct SelectedLines {
    static constexpr int kSyncSearchLines = 256;

    std::uint8_t layout = display_render::kModeAscii;
    TextOptions options; // how ASCII lines read their bytes
    int lineCount = 0;   // of the display
    ByteSnapshot bytes; // from the first byte of line firstLine on
    int firstLine = 0;
    TextPos from; // the selection, ordered and clamped to the text
    TextPos to;

    bool Empty() const { return from == to; }

    static SelectedLines Capture(const DisplayLayout& layout, const LineStore& lines, TextPos from, TextPos to);

    // Calls each(int line, std::u32string_view text, bool continues) for the
    // lines from.line to to.line in order (`continues`: the copy joins the
    // line to the next without a line end). progress hears the bytes read.
    using EachLine = std::function<void(int line, std::u32string_view text, bool continues)>;
    bool ForEach(const std::atomic<bool>& stop, const std::function<void(std::uint64_t)>& progress,
                 const EachLine& each) const;
};
