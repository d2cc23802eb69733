// The combo boxes' items against the line-setting rows they are made from:
// what an item shows is what it stands for, a session's index reads back as
// the value it was saved for, and a rate's caption is the rate the port gets.
#include "app/controls/LineSettingTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Each item stands for the value of the row with its caption and is the only
// item standing for it, so the index a session saves reads back as the same
// value; every row with a caption is an item, and past the items there is
// none.
template <typename Row, std::size_t R, std::size_t N, typename Lookup>
void ExpectItemsPairedWithRows(const Row (&rows)[R], const char* const (&captions)[N], Lookup valueOfItem)
{
    for (int item = 0; item < static_cast<int>(N); ++item) {
        const char* caption = captions[item];
        SCOPED_TRACE(caption);
        const Row* row = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) {
            return r.Caption && std::strcmp(r.Caption, caption) == 0;
        });
        ASSERT_NE(row, std::end(rows));
        const auto value = valueOfItem(item);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(static_cast<int>(*value), static_cast<int>(row->Value));
        for (int other = 0; other < static_cast<int>(N); ++other) {
            if (other == item)
                continue;
            EXPECT_NE(static_cast<int>(valueOfItem(other).value()), static_cast<int>(*value)) << "item " << other;
        }
    }
    EXPECT_EQ(std::count_if(std::begin(rows), std::end(rows), [](const Row& r) { return r.Caption != nullptr; }),
              static_cast<std::ptrdiff_t>(N));
    EXPECT_FALSE(valueOfItem(static_cast<int>(N)).has_value());
    EXPECT_FALSE(valueOfItem(-1).has_value());
}

TEST(LineSettingTables, EveryItemStandsForTheValueOfItsRow)
{
    {
        SCOPED_TRACE("parity");
        ExpectItemsPairedWithRows(kParityRows, kParityItems, ParityOfItem);
    }
    {
        SCOPED_TRACE("data bits");
        ExpectItemsPairedWithRows(kDataBitsRows, kDataBitsItems, DataBitsOfItem);
    }
    {
        SCOPED_TRACE("stop bits");
        ExpectItemsPairedWithRows(kStopBitsRows, kStopBitItems, StopBitsOfItem);
    }
    {
        SCOPED_TRACE("handshake");
        ExpectItemsPairedWithRows(kHandshakeRows, kHandshakeItems, HandshakeOfItem);
    }
}

TEST(LineSettingTables, EveryBaudCaptionNamesTheRateThePortRunsAt)
{
    for (int item = 0; item < kOtherBaudItem; ++item) {
        const char* caption = kBaudItems[item];
        SCOPED_TRACE(caption);
        unsigned named = 0;
        const char* end = caption + std::strlen(caption);
        const auto [unit, error] = std::from_chars(caption, end, named);
        ASSERT_EQ(error, std::errc{});
        // The unit follows the number ("Bd"; "Nd" in the design's 56000 item).
        EXPECT_EQ(end - unit, 2);
        const auto rate = BitRateOfItem(item);
        ASSERT_TRUE(rate.has_value());
        EXPECT_EQ(*rate, named);
    }
}

// The indices a session file keeps: 0 to 13 as before, the wider rates after
// them, "other..." last; no rate is offered twice.
TEST(LineSettingTables, TheRateBoxKeepsItsOldIndicesAndEndsWithOther)
{
    const unsigned expected[] = {110,    300,     600,     1200,    2400,    4800,    9600,    14400,   19200,
                                 38400,  56000,   57600,   115200,  256000,  230400,  460800,  500000,  576000,
                                 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};
    ASSERT_EQ(std::size(kBaudItems), std::size(expected) + 1);
    for (std::size_t item = 0; item < std::size(expected); ++item) {
        SCOPED_TRACE(kBaudItems[item]);
        EXPECT_EQ(BitRateOfItem(static_cast<int>(item)), expected[item]);
        for (std::size_t other = 0; other < item; ++other)
            EXPECT_NE(BitRateOfItem(static_cast<int>(other)), expected[item]);
    }
    EXPECT_EQ(kOtherBaudItem, 27);
    EXPECT_STREQ(kBaudItems[kOtherBaudItem], "other...");
    EXPECT_EQ(BitRateOfItem(kOtherBaudItem), kOtherBaudRate);
    EXPECT_FALSE(BitRateOfItem(kOtherBaudItem + 1).has_value());
    EXPECT_FALSE(BitRateOfItem(-1).has_value());
}

// The port component names a rate by its enumeration where one has it, and
// takes any other as its custom rate.
TEST(LineSettingTables, ARateBeyondTheEnumerationIsTheComponentsCustomRate)
{
    for (int item = 0; item < kOtherBaudItem; ++item) {
        SCOPED_TRACE(kBaudItems[item]);
        const unsigned rate = *BitRateOfItem(item);
        const TBaudRate value = BaudRateNaming(rate);
        if (item < 14) {
            EXPECT_NE(value, brCustom);
            EXPECT_EQ(BaudRateValue(value), rate);
        } else {
            EXPECT_EQ(value, brCustom);
        }
        TLineSettings settings;
        settings.BaudRate = value;
        settings.CustomBaudRate = value == brCustom ? rate : 0;
        EXPECT_EQ(BitsPerSecondOf(settings), rate);
    }
    EXPECT_EQ(BaudRateNaming(128000), br128000);
    EXPECT_EQ(BaudRateNaming(74880), brCustom);
    EXPECT_EQ(BaudRateNaming(0), brCustom);
}

} // namespace
