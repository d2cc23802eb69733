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
        SCOPED_TRACE("baud rate");
        ExpectItemsPairedWithRows(kBaudRateRows, kBaudItems, BaudRateOfItem);
    }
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
    for (int item = 0; item < static_cast<int>(std::size(kBaudItems)); ++item) {
        const char* caption = kBaudItems[item];
        SCOPED_TRACE(caption);
        unsigned named = 0;
        const char* end = caption + std::strlen(caption);
        const auto [unit, error] = std::from_chars(caption, end, named);
        ASSERT_EQ(error, std::errc{});
        // The unit follows the number ("Bd"; "Nd" in the design's 56000 item).
        EXPECT_EQ(end - unit, 2);
        const auto rate = BaudRateOfItem(item);
        ASSERT_TRUE(rate.has_value());
        EXPECT_EQ(BaudRateValue(*rate), named);
    }
}

} // namespace
