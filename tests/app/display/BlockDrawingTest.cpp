// Block drawing against the per-byte rule: a channel fed in random blocks,
// with mode changes (rebuilt in slices), clears, typed bytes and user
// selections in between, must show the lines, caret, selection, line-end
// flags and scroll requests of drawing every byte with DrawByte (with
// DrawDecodedByte for ASCII under other text options: UTF-8, hidden escapes,
// colours, compared cell for cell, characters and styles). Also: the
// displays keep no second copy of the buffers.
#include "app/display/ChannelData.h"
#include "app/display/DisplayRender.h"
#include "tests/app/ChannelText.h"

#include "platform/display/LineStore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using display_render::DecodedDrawing;
using display_render::DrawByte;
using display_render::DrawDecodedByte;
using display_render::LineEndCaret;
using Lines = std::vector<std::string>;

// The channel as the rules describe it: every byte drawn with DrawByte.
struct ReferenceChannel {
    LineStore rx;
    LineStore tx;
    std::string received;
    std::string transmitted;
    std::uint8_t mode = 0;
    TextOptions options;
    bool rxPending = false;
    bool txPending = false;
    DecodedDrawing rxDecoded;
    DecodedDrawing txDecoded;

    bool Decoding() const
    {
        return display_render::LayoutOf(mode) == display_render::kModeAscii && options != TextOptions{};
    }
    void Draw(LineStore& lines, char c, bool& pending, DecodedDrawing& decoded, LineEndCaret caret)
    {
        const auto b = static_cast<std::uint8_t>(c);
        if (Decoding()) {
            DrawDecodedByte(lines, b, decoded, caret);
            pending = decoded.lineEndPending;
        } else {
            DrawByte(lines, mode, b, pending, caret);
        }
    }
    void Receive(const std::string& bytes)
    {
        for (char c : bytes) {
            received.push_back(c);
            Draw(rx, c, rxPending, rxDecoded, LineEndCaret::Stays);
        }
    }
    void Type(const std::string& bytes)
    {
        for (char c : bytes) {
            Draw(tx, c, txPending, txDecoded, LineEndCaret::ToEnd);
            transmitted.push_back(c);
        }
    }
    void ClearRx()
    {
        rx.Clear();
        rxDecoded = DecodedDrawing{TextDecoder(options), false, 0, 0, {}};
    }
    void ClearTx()
    {
        tx.Clear();
        txDecoded = DecodedDrawing{TextDecoder(options), false, 0, 0, {}};
    }
    void Redraw(std::uint8_t newMode, const TextOptions& newOptions)
    {
        mode = newMode;
        options = newOptions;
        ClearRx();
        ClearTx();
        for (char c : received)
            Draw(rx, c, rxPending, rxDecoded, LineEndCaret::Stays);
        for (char c : transmitted)
            Draw(tx, c, txPending, txDecoded, LineEndCaret::ToEnd);
    }
};

// The channel under test, its slices run when the test says.
struct BlockChannel {
    explicit BlockChannel(std::size_t slice)
    {
        data.SetRebuildScheduler([this] { ++requests; }, slice);
    }
    void Receive(const std::string& bytes)
    {
        data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    void Type(const std::string& bytes)
    {
        for (char c : bytes) {
            data.RenderTxByte(static_cast<std::uint8_t>(c));
            data.RecordTx(static_cast<std::uint8_t>(c));
        }
    }
    void RunSlice()
    {
        ASSERT_GT(requests, 0) << "a rebuild is under way but no slice was asked for";
        --requests;
        data.ContinueRebuild();
    }

    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};
    int requests = 0;
};

void ExpectSameDisplay(const LineStore& expected, const LineStore& actual, const char* which)
{
    SCOPED_TRACE(which);
    ASSERT_EQ(LinesOf(actual), LinesOf(expected));
    EXPECT_EQ(actual.Caret(), expected.Caret());
    EXPECT_EQ(actual.Anchor(), expected.Anchor());
    EXPECT_EQ(actual.ScrollRequested(), expected.ScrollRequested());
    if (expected.ScrollRequested()) {
        EXPECT_EQ(actual.ScrollLinesBelow(), expected.ScrollLinesBelow());
    }
}

// The cells of every line of a display.
std::vector<std::vector<TextCell>> CellsOf(const LineStore& lines)
{
    std::vector<std::vector<TextCell>> all(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        lines.ForEachCell(i, [&](const TextCell& cell) { all[static_cast<std::size_t>(i)].push_back(cell); });
    return all;
}

// Under the text options the shown characters and their styles too: those
// of the reference's drawing, cell for cell.
void ExpectSameCells(const ReferenceChannel& reference, const DecodedDrawing& decoded, const LineStore& expected,
                     const LineStore& actual, const char* which)
{
    SCOPED_TRACE(which);
    if (!reference.Decoding()) {
        ASSERT_EQ(CellsOf(actual), CellsOf(expected));
        return;
    }
    ASSERT_EQ(decoded.cells.size(), static_cast<std::size_t>(expected.Count()));
    ASSERT_EQ(CellsOf(actual), decoded.cells);
}

// While a rebuild is under way the display shows the lines laid out so far:
// all but the last as the rules give them, the last one a beginning of its own.
void ExpectLaidOutSoFar(const LineStore& expected, const LineStore& actual)
{
    const int count = actual.Count();
    ASSERT_LE(count, expected.Count());
    for (int i = 0; i + 1 < count; ++i)
        ASSERT_EQ(actual.Line(i), expected.Line(i)) << "line " << i;
    if (count > 0) {
        const std::string_view last = actual.Line(count - 1);
        ASSERT_EQ(expected.Line(count - 1).substr(0, last.size()), last);
    }
}

// What the view has taken so far: a scroll request made before a display is
// emptied is moot (the view shows what is drawn afterwards), and a
// rebuild in slices makes its requests later than the rules' redraw does.
void ForgetScrollRequests(std::initializer_list<LineStore*> stores)
{
    for (LineStore* store : stores)
        store->AcknowledgeChanges();
}

// Bytes the rules treat specially, in runs: line ends, runs that fill a line
// exactly, controls and high bytes, and plain random bytes.
std::string RandomBytes(std::mt19937& random)
{
    std::string out;
    const int pieces = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < pieces; ++p) {
        switch (random() % 9) {
        case 6: {
            // UTF-8: valid sequences of every length, cut and invalid ones.
            static const char* const kUtf8[] = {"\xC2\xB0",         "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3",
                                                "\xE2\x82",         "\xC0\xAF",     "\xED\xA0\x80",     "\x80\xBF",
                                                "\xF4\x90\x80\x80", "\xC3\xA9"};
            const int n = 1 + static_cast<int>(random() % 30);
            for (int k = 0; k < n; ++k)
                out += kUtf8[random() % 10];
            break;
        }
        case 7: {
            // Escape sequences: SGR, unknown CSI, OSC ended by BEL and by
            // ST, two-byte escapes, cut ones, ESC before no sequence.
            static const char* const kEscapes[] = {"\x1B[0;31m",
                                                   "\x1B[1m",
                                                   "\x1B[38;5;208m",
                                                   "\x1B[38;2;10;200;30m",
                                                   "\x1B[?25l",
                                                   "\x1B]0;title\x07",
                                                   "\x1B]8;;u\x1B\\",
                                                   "\x1B(B",
                                                   "\x1B[",
                                                   "\x1B]2;t",
                                                   "\x1B\x01",
                                                   "\x1B[31",
                                                   "\x1B[0m",
                                                   "\x1B[38:2::1:2:3m",
                                                   "\x1B"
                                                   "7"};
            const int n = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < n; ++k)
                out += kEscapes[random() % 15];
            break;
        }
        case 8:
            // Hidden bytes past the span that starts a new line.
            if (random() % 4 == 0) {
                for (int k = 0; k < 800; ++k)
                    out += "\x1B[m";
            } else {
                out += "\x1B[32mI (42) boot: \xC2\xB0"
                       "C\x1B[0m\r\n";
            }
            break;
        case 0: {
            static const char* const kEnds[] = {"\r", "\n", "\r\n", "\n\n", "\r\r\n", "\n\r\n\r"};
            const int runs = 1 + static_cast<int>(random() % 4);
            for (int r = 0; r < runs; ++r)
                out += kEnds[random() % 6];
            break;
        }
        case 1:
            out += std::string(static_cast<std::size_t>(20 * (1 + random() % 3) - random() % 2),
                               static_cast<char>('a' + random() % 26));
            break;
        case 2:
            out += std::string(60, 'x') + (random() % 2 ? "\r\n" : "");
            break;
        case 3: {
            static const char kSpecial[] = {0, 9, 27, 127, static_cast<char>(128), static_cast<char>(255), 32};
            for (int k = 0; k < 5; ++k)
                out.push_back(kSpecial[random() % sizeof kSpecial]);
            break;
        }
        default: {
            const std::size_t n = random() % 150;
            for (std::size_t k = 0; k < n; ++k)
                out.push_back(static_cast<char>(random() % 256));
            break;
        }
        }
    }
    return out;
}

// A selection the user might make on a display with lines.
void Select(std::mt19937& random, LineStore& a, LineStore& b)
{
    if (a.Count() == 0)
        return;
    const int count = a.Count();
    const TextPos anchor{static_cast<int>(random() % count), static_cast<int>(random() % 61)};
    const TextPos caret{static_cast<int>(random() % count), static_cast<int>(random() % 61)};
    for (LineStore* store : {&a, &b}) {
        store->SetCaret(anchor);
        store->MoveCaretKeepAnchor(caret);
    }
}

struct DifferentialCase {
    unsigned seed;
    std::size_t slice;
    bool decoding = false; // mode changes also pick text options
};

class BlockDrawing : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(BlockDrawing, MatchesDrawingEveryByte)
{
    std::mt19937 random(GetParam().seed);
    ReferenceChannel reference;
    BlockChannel subject(GetParam().slice);
    static const std::uint8_t kModes[] = {0, 1, 2, 0, 1, 2, 7};
    int rebuilds = 0;
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const auto op = static_cast<unsigned>(random() % 100);
        if (op < 55) {
            // A block split anywhere: the received bytes arrive in pieces.
            const std::string bytes = RandomBytes(random);
            std::size_t at = 0;
            while (at < bytes.size()) {
                const std::size_t n = std::min<std::size_t>(bytes.size() - at, random() % 90);
                subject.Receive(bytes.substr(at, n));
                at += n;
            }
            reference.Receive(bytes);
        } else if (op < 65) {
            const std::string bytes = RandomBytes(random).substr(0, 12);
            subject.Type(bytes);
            reference.Type(bytes);
        } else if (op < 75) {
            const std::uint8_t mode = kModes[random() % sizeof kModes];
            ForgetScrollRequests({&reference.rx, &reference.tx, &subject.rx, &subject.tx});
            subject.data.SetMode(mode);
            TextOptions options = reference.options;
            if (GetParam().decoding && random() % 2 == 0) {
                options.characterSet = random() % 2 ? CharacterSet::Utf8 : CharacterSet::Latin1;
                options.escapes = static_cast<AnsiEscapes>(random() % 3);
            }
            subject.data.SetOptions(options);
            subject.data.Redraw();
            reference.Redraw(mode, options);
            rebuilds += subject.data.Rebuilding() ? 1 : 0;
        } else if (op < 78) {
            ForgetScrollRequests({&reference.rx, &subject.rx});
            subject.data.ClearRx();
            reference.ClearRx();
            reference.received.clear();
        } else if (op < 80) {
            ForgetScrollRequests({&reference.tx, &subject.tx});
            subject.data.ClearTx();
            reference.ClearTx();
            reference.transmitted.clear();
        } else if (op < 82) {
            ForgetScrollRequests({&reference.rx, &reference.tx, &subject.rx, &subject.tx});
            subject.data.ClearDisplays();
            reference.ClearRx();
            reference.ClearTx();
        } else if (op < 92) {
            if (subject.data.Rebuilding())
                subject.RunSlice();
        } else if (!subject.data.Rebuilding()) {
            Select(random, reference.rx, subject.rx);
            Select(random, reference.tx, subject.tx);
        }
        if (subject.data.Rebuilding()) {
            ExpectLaidOutSoFar(reference.rx, subject.rx);
            ExpectLaidOutSoFar(reference.tx, subject.tx);
            continue;
        }
        // A slice asked for before the rebuild ended (by a clear or a
        // redraw in a fixed-width mode) finds nothing to do.
        while (subject.requests > 0)
            subject.RunSlice();
        ExpectSameDisplay(reference.rx, subject.rx, "receive display");
        ExpectSameDisplay(reference.tx, subject.tx, "transmit field");
        ExpectSameCells(reference, reference.rxDecoded, reference.rx, subject.rx, "receive display cells");
        ExpectSameCells(reference, reference.txDecoded, reference.tx, subject.tx, "transmit field cells");
        // The flag counts while a display has ASCII lines.
        const bool ascii = display_render::LayoutOf(reference.mode) == display_render::kModeAscii;
        EXPECT_EQ(subject.data.RxLineEndPending(), ascii && reference.rx.Count() > 0 && reference.rxPending);
        EXPECT_EQ(subject.data.TxLineEndPending(), ascii && reference.tx.Count() > 0 && reference.txPending);
        ASSERT_EQ(subject.data.Received().ToString(), reference.received);
        ASSERT_EQ(subject.data.Transmitted().ToString(), reference.transmitted);
        ForgetScrollRequests({&reference.rx, &reference.tx, &subject.rx, &subject.tx});
        if (HasFatalFailure())
            return;
    }
    if (GetParam().slice < 4096) {
        EXPECT_GT(rebuilds, 0) << "no mode change was rebuilt in slices";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockDrawing,
                         ::testing::Values(DifferentialCase{1, 97}, DifferentialCase{2, 500},
                                           DifferentialCase{3, 1}, DifferentialCase{4, 61},
                                           DifferentialCase{5, ChannelData::kRebuildSliceBytes},
                                           DifferentialCase{6, 97, true}, DifferentialCase{7, 1, true},
                                           DifferentialCase{8, 500, true},
                                           DifferentialCase{9, ChannelData::kRebuildSliceBytes, true}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// The edges where a block ends: a full line right at the end of a block, the
// line end that follows in the next block, and a both row filled exactly.
struct EdgeCase {
    const char* name;
    std::uint8_t mode;
    std::vector<std::string> blocks;
};

class BlockEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BlockEdges, MatchDrawingEveryByte)
{
    ReferenceChannel reference;
    BlockChannel subject(ChannelData::kRebuildSliceBytes);
    reference.mode = GetParam().mode;
    subject.data.SetMode(GetParam().mode);
    for (const std::string& block : GetParam().blocks) {
        subject.Receive(block);
        reference.Receive(block);
        ExpectSameDisplay(reference.rx, subject.rx, "receive display");
        EXPECT_EQ(subject.data.RxLineEndPending(), reference.rxPending);
    }
}

const std::string k60(60, 'f');

INSTANTIATE_TEST_SUITE_P(
    Edges, BlockEdges,
    ::testing::Values(EdgeCase{"AsciiFullLineThenLineEnd", 0, {k60, "\r\n", "Z"}},
                      EdgeCase{"AsciiFullLineThenText", 0, {k60, "Z"}},
                      EdgeCase{"AsciiPendingAcrossBlocks", 0, {"A\r", "\nB\r", "\r\n\n"}},
                      EdgeCase{"AsciiOnlyLineEnds", 0, {"\r", "\n", "\n\n\r"}},
                      EdgeCase{"AsciiLineEndAfterFullLine", 0, {"\r" + k60, "\r\r", "x"}},
                      EdgeCase{"HexFullLineAtEdge", 1, {std::string(20, 'h'), "i", std::string(39, 'j')}},
                      EdgeCase{"BothFullRowAtEdge", 2, {std::string(20, 'h'), std::string(20, '\n'), "k"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The displays show the buffers without a second copy, in every mode: the
// stores hold no text of their own and the layouts share the buffers.
TEST(BlockDrawingMemory, DisplaysShareTheBuffers)
{
    std::string bytes(3 * ByteChunks::kBlockBytes + 5, '\0');
    std::mt19937 random(7);
    for (char& c : bytes)
        c = static_cast<char>(random() % 256);
    constexpr std::uint8_t kModes[] = {0, 1, 2};
    for (const std::uint8_t mode : kModes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        BlockChannel channel(ChannelData::kRebuildSliceBytes);
        channel.data.SetMode(mode);
        channel.Receive(bytes);
        channel.Type("typed\r\n");
        EXPECT_TRUE(channel.data.ReceiveLayout().Bytes().SharesBuffer());
        EXPECT_TRUE(channel.data.TransmitLayout().Bytes().SharesBuffer());
        EXPECT_EQ(channel.rx.TextBlockCount(), 0u);
        EXPECT_EQ(channel.tx.TextBlockCount(), 0u);
        channel.data.SetMode(static_cast<std::uint8_t>((mode + 1) % 3));
        channel.data.Redraw();
        while (channel.data.Rebuilding())
            channel.RunSlice();
        EXPECT_TRUE(channel.data.ReceiveLayout().Bytes().SharesBuffer());
        EXPECT_EQ(channel.rx.TextBlockCount(), 0u);
    }
}

// A byte drawn but never recorded (or recorded but never drawn) still shows
// as drawn; the display keeps its own copy until it starts over.
TEST(BlockDrawingMemory, BytesOutsideTheBufferStillShow)
{
    BlockChannel channel(ChannelData::kRebuildSliceBytes);
    channel.data.RenderRxByte('r');
    channel.Receive("AB");
    channel.data.RecordTx('z');
    channel.data.RenderTxByte('y');
    channel.Type("x");
    EXPECT_EQ(LinesOf(channel.rx), (Lines{"rAB"}));
    EXPECT_EQ(LinesOf(channel.tx), (Lines{"yx"}));
    EXPECT_FALSE(channel.data.ReceiveLayout().Bytes().SharesBuffer());
    channel.data.Redraw();
    EXPECT_EQ(LinesOf(channel.rx), (Lines{"AB"}));
    EXPECT_EQ(LinesOf(channel.tx), (Lines{"zx"}));
    EXPECT_TRUE(channel.data.ReceiveLayout().Bytes().SharesBuffer());
}

} // namespace
