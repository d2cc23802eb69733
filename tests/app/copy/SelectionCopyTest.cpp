// Copying a receive display's selection off the UI thread: the text equals
// the synchronous copy (SelectionUtf8) for a table of sizes, modes and
// selections; a large text asks first; a stopped copy leaves the clipboard
// as it was and a stopped save leaves no file; a save writes the same text.
#include "app/copy/SelectionCopy.h"
#include "app/copy/CopyText.h"
#include "app/display/ChannelData.h"
#include "app/display/SelectedLines.h"
#include "platform/display/LineStore.h"
#include "platform/display/SelectionText.h"

#include "tests/support/MixedBytes.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// A receive display without its window: two line stores and the channel data that fills them.
struct Channel {
    // The mode is set before the bytes are appended, so they are laid out in it from the first
    // one.
    explicit Channel(std::uint8_t mode, const std::string& bytes)
    {
        data.SetMode(mode);
        data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Both stores come before data because members are initialised in the order of declaration and
    // data is built from them.
    LineStore rx;
    LineStore tx;
    ChannelData data{rx, tx};
};

// Captures the selected lines and builds the text as the copy does, but on the calling thread, so
// that the result can be compared directly. The stop flag is never raised, so the build must run
// to its end and return true.
QByteArray ThreadText(Channel& channel, TextPos from, TextPos to)
{
    const SelectedLines lines = SelectedLines::Capture(channel.data.ReceiveLayout(), channel.rx, from, to);
    std::atomic<bool> stop{false};
    CopyText result;
    EXPECT_TRUE(BuildCopyText(lines, UINT64_MAX, stop, {}, result));
    // The size reported must be the number of bytes in the text.
    EXPECT_EQ(result.size, static_cast<std::uint64_t>(result.text.size()));
    return result.text;
}

class CopyEqualsSynchronous : public ::testing::TestWithParam<std::tuple<std::uint8_t, std::size_t>> {};

TEST_P(CopyEqualsSynchronous, ForSelectionsAllOver)
{
    const auto [mode, size] = GetParam();
    Channel channel(mode, MixedBytes(size));
    const LineStore& rx = channel.rx;
    const int last = rx.Count() - 1;
    ASSERT_GE(last, 0);
    // The places are the start, the end and points between, both at column 0 and inside a line.
    // With a single byte received, some of them, such as {1, 0}, can lie outside the text; both
    // ways of copying get the same positions and must still agree.
    const std::vector<TextPos> places = {{0, 0},         {0, 3},        {1, 0},    {last / 3, 7}, {last / 2, 0},
                                         {last / 2, 59}, {last - 1, 2}, {last, 0}, rx.End()};
    for (const TextPos& from : places) {
        for (const TextPos& to : places) {
            // Reversed ranges are ordered first; one of them is enough.
            if (to < from && !(from == rx.End() && to == TextPos{0, 3}))
                continue;
            const QByteArray expected = SelectionUtf8(rx, from, to);
            EXPECT_EQ(ThreadText(channel, from, to), expected)
                << "from " << from.line << "," << from.column << " to " << to.line << "," << to.column;
        }
    }
}

// Three modes by four sizes give twelve runs. The largest size is 777 bytes over 1 MiB, so its
// lines run across the end of a slice.
INSTANTIATE_TEST_SUITE_P(SizesAndModes, CopyEqualsSynchronous,
                         ::testing::Combine(::testing::Values(std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}),
                                            ::testing::Values(std::size_t{1}, std::size_t{61}, std::size_t{5000},
                                                              (std::size_t{1} << 20) + 777)),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in these names,
                             // and each must be unique, as in Mode1_Bytes61.
                             return "Mode" + std::to_string(std::get<0>(info.param)) + "_Bytes"
                                    + std::to_string(std::get<1>(info.param));
                         });

// ASCII without any line end: no line to start afresh from near the
// selection, so the lines are laid out again from the first byte.
TEST(SelectedLines, WrappedOnlyTextStartsFromTheFirstByte)
{
    Channel channel(0, std::string(60 * 1000 + 7, 'w') + "\r\nend");
    const TextPos from{900, 10};
    const TextPos to{1001, 2};
    const SelectedLines lines = SelectedLines::Capture(channel.data.ReceiveLayout(), channel.rx, from, to);
    EXPECT_EQ(lines.firstLine, 0);
    EXPECT_EQ(ThreadText(channel, from, to), SelectionUtf8(channel.rx, from, to));
}

// A stop is seen at the next slice of 1 MiB in every mode, though rows of
// 20 bytes do not divide a slice.
TEST(SelectedLines, AStopEndsTheLinesWithinASlice)
{
    for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(mode);
        // 6 MiB is several slices, so a stop during the first one leaves plenty undone.
        Channel channel(mode, std::string(6 << 20, 'S'));
        const SelectedLines lines = SelectedLines::Capture(channel.data.ReceiveLayout(), channel.rx, {}, channel.rx.End());
        std::atomic<bool> stop{false};
        int made = 0;
        // The first line delivered raises the flag. Further lines of the same slice may still
        // arrive, so the test sets an upper bound on them and does not ask for exactly one.
        const bool done = lines.ForEach(stop, {}, [&](int, std::u32string_view, bool) {
            ++made;
            stop = true;
        });
        EXPECT_FALSE(done);
        // A slice's lines: 1 MiB in rows of 20 bytes, two lines a row in both.
        EXPECT_LE(made, 2 * ((1 << 20) / 20 + 1));
    }
}

// A coloured boot log with UTF-8 (whole, cut and invalid), escapes split
// over line widths, long lines and long hidden runs.
std::string BootLog(std::size_t lines)
{
    // Some literals are split, as in \"\\xB0\" \"C\", because a hex escape takes in every hex
    // digit that follows it, and C or 7 would become part of the number.
    static const char* const kPieces[] = {
        "\x1B[0;32mI (1234) wifi: connected\x1B[0m\r\n",
        "\x1B[0;33mW (99) temp: 23.5 \xC2\xB0" "C\x1B[0m\r\n",
        "\x1B[1;31mE (7) boot: \xE2\x82\xAC\xF0\x9F\x98\x80 cut \xE2\x82 bad \xC0\xAF\x80\x1B[0m\r\n",
        "\x1B]0;title\x07\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\ \x1B[?25l\x1B[2J",
        "\x1B[38;5;208m\x1B[38;2;10;200;30m",
        "\x1B\x01\x1B(B\x1B" "7\n\n",
    };
    const auto random = RandomBytes(lines);
    std::string bytes;
    // One random byte shapes each round. Below 40 it gives 50 to 89 letters and no line end, so
    // the accented characters and the colour change fall at varying distances from the wrap: with
    // r = 8 and UTF-8, 58 letters and two accented characters fill 60 columns and the third starts
    // a new line. From 40 to 43 it gives 800 escapes of three bytes, 2400 bytes that show nothing
    // when escapes are not shown. Any other value picks one of the pieces.
    for (std::size_t i = 0; i < lines; ++i) {
        const std::uint8_t r = random[i];
        if (r < 40)
            bytes += std::string(50 + r, 'w') + "\xC3\xA9\xC3\xA9\x1B[31m\xC3\xA9";
        else if (r < 44)
            for (int k = 0; k < 800; ++k)
                bytes += "\x1B[m";
        else
            bytes += kPieces[r % std::size(kPieces)];
    }
    return bytes;
}

class CopyUnderTextOptions : public ::testing::TestWithParam<TextOptions> {};

// Under every character set and escape choice the copy off the thread is the
// text as shown (SelectionUtf8 of the display's cells), from anywhere.
TEST_P(CopyUnderTextOptions, EqualsTheShownText)
{
    Channel channel(0, "");
    // The options are set before the log is appended, so that all of it is laid out under them.
    channel.data.SetOptions(GetParam());
    const std::string bytes = BootLog(3000);
    channel.data.AppendReceived(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const LineStore& rx = channel.rx;
    const int last = rx.Count() - 1;
    // Enough lines for the fractions of last below to be separate places, well away from both
    // ends.
    ASSERT_GT(last, 300);
    const std::vector<TextPos> places = {{0, 0},     {0, 5},        {3, 0},        {last / 3, 7},
                                         {last / 2, 0}, {last / 2, 59}, {last - 1, 2}, rx.End()};
    for (const TextPos& from : places) {
        for (const TextPos& to : places) {
            if (to < from)
                continue;
            EXPECT_EQ(ThreadText(channel, from, to), SelectionUtf8(rx, from, to))
                << "from " << from.line << "," << from.column << " to " << to.line << "," << to.column;
        }
    }
}

// Two character sets by three ways to treat escapes: six runs.
INSTANTIATE_TEST_SUITE_P(
    SetsAndEscapes, CopyUnderTextOptions,
    ::testing::Values(TextOptions{CharacterSet::Latin1, AnsiEscapes::Show},
                      TextOptions{CharacterSet::Utf8, AnsiEscapes::Show},
                      TextOptions{CharacterSet::Latin1, AnsiEscapes::Colours},
                      TextOptions{CharacterSet::Utf8, AnsiEscapes::Colours},
                      TextOptions{CharacterSet::Latin1, AnsiEscapes::Hide},
                      TextOptions{CharacterSet::Utf8, AnsiEscapes::Hide}),
    [](const auto& info) {
        // Gives names such as Utf8Colours, one for each pair.
        return std::string(info.param.characterSet == CharacterSet::Utf8 ? "Utf8" : "Latin1")
               + (info.param.escapes == AnsiEscapes::Show      ? "Show"
                  : info.param.escapes == AnsiEscapes::Colours ? "Colours"
                                                               : "Hide");
    });

// What the copy holds for a boot log line: the characters, no escapes, and
// a wrapped line whole.
TEST(CopyUnderTextOptions, HoldsTheBoardsText)
{
    Channel channel(0, "");
    channel.data.SetOptions({CharacterSet::Utf8, AnsiEscapes::Colours});
    const std::string line = "\x1B[0;33mW (9) temp: 23.5 \xC2\xB0" "C " + std::string(70, '=') + "\x1B[0m\r\nnext";
    channel.data.AppendReceived(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    // The first line shows 20 characters and 70 equals signs, 90 in all, which wrap into lines of
    // 60 and 30; \"next\" is the third.
    ASSERT_EQ(channel.rx.Count(), 3);
    // The wrap adds no line break to the copy, and the received CR LF becomes a single newline.
    EXPECT_EQ(ThreadText(channel, {0, 0}, channel.rx.End()).toStdString(),
              "W (9) temp: 23.5 \xC2\xB0" "C " + std::string(70, '=') + "\nnext");
}

// A channel with 1 MiB received in mode 1 and a copy object on it, whose notices and failure
// messages are collected in order for the tests to look at.
class SelectionCopyTest : public ::testing::Test {
protected:
    SelectionCopyTest()
        : channel(1, std::string(1 << 20, 'Q'))
        , copy(
              channel.data, [this](const QString& text) { notices.push_back(text); }, &window)
    {
        copy.SetFailureMessage([this](const QString& text) { failures.push_back(text); });
    }

    // Call this straight after Copy() or SaveTo(). The spy sees only signals sent after it is
    // made, so it relies on Ended arriving through the event loop, which wait() runs for up to 20
    // seconds.
    void RunToEnd()
    {
        QSignalSpy ended(&copy, &SelectionCopy::Ended);
        ASSERT_TRUE(ended.wait(20000));
    }

    QWidget window;
    // Declared before copy, which works on its data and so has to be destroyed first.
    Channel channel;
    SelectionCopy copy;
    std::vector<QString> notices;
    std::vector<QString> failures;
};

TEST_F(SelectionCopyTest, CopyPutsTheTextOnTheClipboard)
{
    // The caret sets the anchor at {2, 3}, and the move extends the selection to {5, 8}, the range
    // expected below.
    channel.rx.SetCaret(2, 3);
    channel.rx.MoveCaretKeepAnchor({5, 8});
    // A known text beforehand shows that the clipboard was really replaced.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    copy.Copy();
    RunToEnd();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), SelectionUtf8(channel.rx, {2, 3}, {5, 8}));
    ASSERT_FALSE(notices.empty());
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("copying the selection: ")));
    EXPECT_TRUE(notices.back().isEmpty()) << "the panel is cleared at the end";
}

TEST_F(SelectionCopyTest, StoppedCopyLeavesTheClipboard)
{
    // 64 MiB keeps the copy busy long enough to be still running when it is stopped.
    Channel big(2, std::string(64 << 20, 'Z'));
    SelectionCopy bigCopy(
        big.data, [](const QString&) {}, &window);
    big.rx.SelectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Made before the copy starts, so that an early end is not missed.
    QSignalSpy ended(&bigCopy, &SelectionCopy::Ended);
    bigCopy.Copy();
    ASSERT_TRUE(bigCopy.Running());
    bigCopy.Stop();
    // A stopped copy must send Ended as well; the clipboard is looked at only after that.
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(SelectionCopyTest, LargeTextAsksFirst)
{
    // 1 MiB in HEX is about 3 MiB of text; the question is asked above the
    // limit only, so lower it through the choice a user makes: Cancel
    // leaves the clipboard, SaveAs goes to the file dialog.
    Channel big(1, std::string((SelectionCopy::kAskAboveBytes / 3) + 1000, 'A'));
    SelectionCopy bigCopy(
        big.data, [](const QString&) {}, &window);
    // Holds the size given with each question, so its length also tells how often the user was
    // asked.
    std::vector<std::uint64_t> asked;
    int dialogs = 0;
    bigCopy.SetLargeTextQuestion([&](std::uint64_t bytes) {
        asked.push_back(bytes);
        // The size has already been added, so it is 1 for the first copy, which is cancelled, and
        // 2 for the second, which goes on to the file dialog.
        return asked.size() == 1 ? SelectionCopy::LargeChoice::Cancel : SelectionCopy::LargeChoice::SaveAs;
    });
    // Counts the dialogs and gives back no path, as when the user closes the dialog without
    // choosing a file.
    bigCopy.SetSaveFileDialog([&] {
        ++dialogs;
        return QString();
    });
    big.rx.SelectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy ended(&bigCopy, &SelectionCopy::Ended);
    bigCopy.Copy();
    ASSERT_TRUE(ended.wait(60000));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_GT(asked[0], SelectionCopy::kAskAboveBytes);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    bigCopy.Copy();
    // The same spy serves both copies, since wait() returns at the next signal after it is called.
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(asked.size(), 2u);
    // Only the second copy opened the file dialog; the cancelled one did not.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(SelectionCopyTest, SaveWritesTheSameTextAndStoppedSaveLeavesNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    channel.rx.SelectAll();
    const QString path = folder.filePath(QStringLiteral("selection.txt"));
    copy.SaveTo(path);
    RunToEnd();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SelectionUtf8(channel.rx, {}, channel.rx.End()));
    EXPECT_TRUE(failures.empty());

    Channel big(2, std::string(64 << 20, 'Z'));
    SelectionCopy bigCopy(
        big.data, [](const QString&) {}, &window);
    big.rx.SelectAll();
    const QString stopped = folder.filePath(QStringLiteral("stopped.txt"));
    QSignalSpy ended(&bigCopy, &SelectionCopy::Ended);
    bigCopy.SaveTo(stopped);
    // Stopped straight after the start, with no events handled in between.
    bigCopy.Stop();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(QFile::exists(stopped));
    // The whole folder is listed, so a partial file left under some other name would be found too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("selection.txt")});
}

TEST_F(SelectionCopyTest, FailedSaveSaysWhy)
{
    channel.rx.SelectAll();
    // The folder does not exist, so the file cannot be created there. The save must still send
    // Ended, or RunToEnd() would fail.
    copy.SaveTo(QStringLiteral("/nonexistent-folder/selection.txt"));
    RunToEnd();
    ASSERT_EQ(failures.size(), 1u);
    // Only the start is compared, with the path in it; the wording of the reason after the colon
    // is left open.
    EXPECT_TRUE(
        failures[0].startsWith(QStringLiteral("Cannot save the selection to /nonexistent-folder/selection.txt: ")))
        << failures[0].toStdString();
}

} // namespace
