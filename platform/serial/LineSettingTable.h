#pragma once
// The line settings the serial port component knows: one table for each kind
// of setting, one row for each value. A row holds the value's enumerator, what
// the value means to the component where that is a number (a rate's bit/s),
// and the caption of the combo box item that offers it, or none for a value
// the combo box does not offer. The enumerations (TBaudRate, TParityBits,
// TDataBits, TStopBits) are made from these rows, so a value cannot exist
// without its row; the rate lookup, the combo boxes' captions and their item
// tables are derived from them. The termios meaning of parity, data bits and
// stop bits is in LineMapping, which checks at compile time that every row
// has one.
//
// The order of the rows is the order of the enumeration and of the combo box
// items; the rate box offers the custom rate rows after the enumeration's and
// ends with an item for any other rate. A session file keeps a setting as the
// index of its item, so a row with a caption placed before the last offered
// row changes what the indices of saved sessions mean: a new rate goes at the
// end of the custom rate rows.
//
// Threads: constant data and pure functions, any thread.
#include <cstdint>

// Row(enumerator, bit/s, caption); the number in each name is the rate.
// Neither brCustom nor br128000 is offered.
#define ZANDREL_BAUD_RATE_ROWS(Row)   \
    Row(brCustom, 0, nullptr)         \
    Row(br110, 110, "110Bd")          \
    Row(br300, 300, "300Bd")          \
    Row(br600, 600, "600Bd")          \
    Row(br1200, 1200, "1200Bd")       \
    Row(br2400, 2400, "2400Bd")       \
    Row(br4800, 4800, "4800Bd")       \
    Row(br9600, 9600, "9600Bd")       \
    Row(br14400, 14400, "14400Bd")    \
    Row(br19200, 19200, "19200Bd")    \
    Row(br38400, 38400, "38400Bd")    \
    Row(br56000, 56000, "56000Nd")    \
    Row(br57600, 57600, "57600Bd")    \
    Row(br115200, 115200, "115200Bd") \
    Row(br128000, 128000, nullptr)    \
    Row(br256000, 256000, "256000Bd")

// Rates offered beyond the enumeration, which the component sets as brCustom
// with the rate (its custom rate). Row(bit/s, caption)
// clang-format off
#define ZANDREL_CUSTOM_BAUD_RATE_ROWS(Row) \
    Row(230400, "230400Bd")                \
    Row(460800, "460800Bd")                \
    Row(500000, "500000Bd")                \
    Row(576000, "576000Bd")                \
    Row(921600, "921600Bd")                \
    Row(1000000, "1000000Bd")              \
    Row(1152000, "1152000Bd")              \
    Row(1500000, "1500000Bd")              \
    Row(2000000, "2000000Bd")              \
    Row(2500000, "2500000Bd")              \
    Row(3000000, "3000000Bd")              \
    Row(3500000, "3500000Bd")              \
    Row(4000000, "4000000Bd")
// clang-format on

// Row(enumerator, caption)
#define ZANDREL_PARITY_ROWS(Row) \
    Row(prNone, "none")          \
    Row(prOdd, "odd")            \
    Row(prEven, "even")          \
    Row(prMark, "mark")          \
    Row(prSpace, "space")

#define ZANDREL_DATA_BITS_ROWS(Row) \
    Row(dbFive, "5 Bits")           \
    Row(dbSix, "6 Bits")            \
    Row(dbSeven, "7 Bits")          \
    Row(dbEight, "8 Bits")

#define ZANDREL_STOP_BITS_ROWS(Row) \
    Row(sbOneStopBit, "1 Bit")      \
    Row(sbOne5StopBits, "1.5 Bits") \
    Row(sbTwoStopBits, "2 Bits")

#define ZANDREL_LINE_SETTING_ENUMERATOR(name, ...) name,
#define ZANDREL_LINE_SETTING_ROW(...) {__VA_ARGS__},

enum TBaudRate : std::uint8_t { ZANDREL_BAUD_RATE_ROWS(ZANDREL_LINE_SETTING_ENUMERATOR) };
enum TParityBits : std::uint8_t { ZANDREL_PARITY_ROWS(ZANDREL_LINE_SETTING_ENUMERATOR) };
enum TDataBits : std::uint8_t { ZANDREL_DATA_BITS_ROWS(ZANDREL_LINE_SETTING_ENUMERATOR) };
enum TStopBits : std::uint8_t { ZANDREL_STOP_BITS_ROWS(ZANDREL_LINE_SETTING_ENUMERATOR) };

struct TBaudRateRow {
    TBaudRate Value;
    unsigned BitsPerSecond; // 0 for brCustom, which names no rate
    const char* Caption;    // nullptr: not offered
};

struct TCustomBaudRateRow {
    unsigned BitsPerSecond;
    const char* Caption;
};

// The custom rates the component takes: any whole rate in this range.
inline constexpr unsigned kMinCustomBaudRate = 50;
inline constexpr unsigned kMaxCustomBaudRate = 12'000'000;

struct TParityRow {
    TParityBits Value;
    const char* Caption;
};

struct TDataBitsRow {
    TDataBits Value;
    const char* Caption;
};

struct TStopBitsRow {
    TStopBits Value;
    const char* Caption;
};

// Row i holds the enumerator of ordinal i.
inline constexpr TBaudRateRow kBaudRateRows[] = {ZANDREL_BAUD_RATE_ROWS(ZANDREL_LINE_SETTING_ROW)};
inline constexpr TCustomBaudRateRow kCustomBaudRateRows[] = {
    ZANDREL_CUSTOM_BAUD_RATE_ROWS(ZANDREL_LINE_SETTING_ROW)};
inline constexpr TParityRow kParityRows[] = {ZANDREL_PARITY_ROWS(ZANDREL_LINE_SETTING_ROW)};
inline constexpr TDataBitsRow kDataBitsRows[] = {ZANDREL_DATA_BITS_ROWS(ZANDREL_LINE_SETTING_ROW)};
inline constexpr TStopBitsRow kStopBitsRows[] = {ZANDREL_STOP_BITS_ROWS(ZANDREL_LINE_SETTING_ROW)};

#undef ZANDREL_LINE_SETTING_ROW
#undef ZANDREL_LINE_SETTING_ENUMERATOR
#undef ZANDREL_STOP_BITS_ROWS
#undef ZANDREL_DATA_BITS_ROWS
#undef ZANDREL_PARITY_ROWS
#undef ZANDREL_CUSTOM_BAUD_RATE_ROWS
#undef ZANDREL_BAUD_RATE_ROWS

// The rate in bit/s named by a baud-rate value; 0 for brCustom and for values
// outside the enumeration.
unsigned BaudRateValue(TBaudRate rate);

// The value of the enumeration that names bitsPerSecond; brCustom for a rate
// that none names (0 included).
TBaudRate BaudRateNaming(unsigned bitsPerSecond);
