#include "app/display/SelectedLines.h"

#include "platform/display/Cp1252.h"

#include <algorithm>
#include <vector>

using namespace display_render;

namespace {

// Bytes read between two looks at the stop flag.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

TextPos Clamped(const LineStore& lines, TextPos pos)
{
    pos.line = std::clamp(pos.line, 0, std::max(0, lines.Count() - 1));
    pos.column = std::clamp(pos.column, 0, lines.Count() == 0 ? 0 : lines.Length(pos.line));
    return pos;
}

} // namespace

SelectedLines SelectedLines::Capture(const DisplayLayout& layout, const LineStore& lines, TextPos from, TextPos to)
{
    SelectedLines selected;
    if (lines.Count() == 0)
        return selected;
    from = Clamped(lines, from);
    to = Clamped(lines, to);
    if (to < from)
        std::swap(from, to);
    selected.from = from;
    selected.to = to;
    selected.layout = layout.Layout();
    if (selected.layout == kModeAscii)
        selected.options = layout.Options();
    selected.lineCount = lines.Count();
    if (from == to)
        return selected;
    int first = from.line;
    if (selected.layout == kModeBoth)
        first -= first % 2;
    if (selected.layout == kModeAscii)
        first = layout.AsciiFreshLineBefore(from.line, kSyncSearchLines);
    selected.firstLine = first;
    const std::size_t begin = layout.FirstByteOfLine(first);
    // In both, the next row begins two lines on from the row's hex line.
    const int next = selected.layout == kModeBoth ? to.line - to.line % 2 + 2 : to.line + 1;
    const std::size_t end = layout.FirstByteOfLine(next);
    selected.bytes = layout.Bytes().Snapshot(begin, end);
    return selected;
}

bool SelectedLines::ForEach(const std::atomic<bool>& stop, const std::function<void(std::uint64_t)>& progress,
                            const EachLine& each) const
{
    if (Empty())
        return true;
    const std::size_t size = bytes.Size();
    char text[LineSource::kMaxLineLength];
    char32_t shown[LineSource::kMaxLineLength];
    // The shown characters of n characters of 8-bit text.
    const auto shownText = [&](int n) {
        for (int k = 0; k < n; ++k)
            shown[k] = Cp1252ToUnicode(static_cast<std::uint8_t>(text[k]));
        return std::u32string_view(shown, static_cast<std::size_t>(n));
    };
    std::uint8_t line[kBytesPerRow];
    if (layout != kModeAscii) {
        // Fixed rows of kBytesPerRow bytes from firstLine's row on.
        const int linesPerRow = layout == kModeBoth ? 2 : 1;
        int lineIndex = firstLine;
        // Rows do not divide a slice: the next look is at the first row past it.
        std::size_t nextLook = 0;
        for (std::size_t at = 0; at < size && lineIndex <= to.line; at += kBytesPerRow) {
            if (at >= nextLook) {
                if (stop.load(std::memory_order_relaxed))
                    return false;
                if (progress)
                    progress(at);
                nextLook = at + kSliceBytes;
            }
            const std::size_t count = bytes.Copy(at, kBytesPerRow, line);
            for (int k = 0; k < linesPerRow && lineIndex <= to.line; ++k, ++lineIndex) {
                if (lineIndex < from.line)
                    continue;
                const int n = k == 1 ? CharacterLine(line, static_cast<int>(count), text)
                                     : HexLine(line, static_cast<int>(count), text);
                each(lineIndex, shownText(n), false);
            }
        }
        return true;
    }

    // ASCII: break the bytes into lines again from firstLine's first byte,
    // where the rules start afresh.
    std::vector<std::uint64_t> starts;
    AsciiBreaking breaking;
    // Under the text options the lines are the decoder's; every line starts
    // with no sequence under way, and the text needs no style.
    const bool decoding = options != TextOptions{};
    TextDecoder decoder(options);
    TextCell cells[LineSource::kMaxLineLength];
    std::vector<std::uint8_t> run;
    int lineIndex = firstLine - 1; // of starts.front()
    // Emits every line but the last one found so far, whose end is not known yet.
    const auto emitReady = [&](bool all) {
        std::size_t ready = all ? starts.size() : (starts.empty() ? 0 : starts.size() - 1);
        for (std::size_t k = 0; k < ready; ++k) {
            const int index = lineIndex + 1 + static_cast<int>(k);
            if (index > to.line)
                break;
            if (index < from.line)
                continue;
            const std::uint64_t begin = starts[k];
            const std::uint64_t end = k + 1 < starts.size() ? starts[k + 1] : size;
            std::u32string_view lineText;
            if (decoding) {
                const int n = DecodedLine(bytes, begin, end, options, 0, index + 1 < lineCount, cells, nullptr);
                for (int c = 0; c < n; ++c)
                    shown[c] = cells[c].character;
                lineText = std::u32string_view(shown, static_cast<std::size_t>(n));
            } else {
                const std::size_t count = std::min<std::uint64_t>(end - begin, kLineWidth + 2);
                std::uint8_t bytesOfLine[kLineWidth + 2];
                bytes.Copy(begin, count, bytesOfLine);
                lineText = shownText(AsciiLine(bytesOfLine, static_cast<int>(count), text));
            }
            // The width rule broke the line when the next does not start behind a line end.
            bool continues = false;
            if (k + 1 < starts.size() && end > 0) {
                std::uint8_t before = 0;
                bytes.Copy(end - 1, 1, &before);
                continues = CopyJoinsLines(before);
            }
            each(index, lineText, continues);
        }
        lineIndex += static_cast<int>(ready);
        starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(ready));
    };
    for (std::size_t at = 0; at < size && lineIndex < to.line; at += kSliceBytes) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (progress)
            progress(at);
        const std::size_t n = std::min(kSliceBytes, size - at);
        run.resize(n);
        bytes.Copy(at, n, run.data());
        const auto newLine = [&starts](std::uint64_t start) { starts.push_back(start); };
        if (decoding)
            BreakDecodedLines(breaking, decoder, run.data(), n, at, newLine);
        else
            BreakAsciiLines(breaking, run.data(), n, at, newLine);
        emitReady(false);
    }
    emitReady(true);
    return true;
}
