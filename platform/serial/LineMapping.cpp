/*
 * Translates line settings into termios flags and judges what a device reports back. Each setting
 * is mapped on its own to flag bits or to nothing, and MapLineSettings gives a line only when all
 * of them map. LineForFraming then adapts that line to the device, and its result is what
 * LineReadBackMatches should be given as the wanted line.
 */
#include "platform/serial/LineMapping.h"

#include <algorithm>
#include <termios.h>

namespace {

// Kept apart from the other control flags because these are the bits a virtual device cannot hold.
constexpr std::uint32_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR;
// HUPCL is requested but not listed here, so a device that drops it still matches.
constexpr std::uint32_t kCheckedCFlag = kFramingBits | CSTOPB | CREAD | CLOCAL | CRTSCTS;
constexpr std::uint32_t kCheckedIFlag = IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP
                                        | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY;
constexpr std::uint32_t kCheckedLFlag = ICANON | ECHO | ECHONL | ISIG | IEXTEN;

constexpr std::optional<std::uint32_t> SizeBits(TDataBits bits)
{
    switch (bits) {
    case dbFive: return CS5;
    case dbSix: return CS6;
    case dbSeven: return CS7;
    case dbEight: return CS8;
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return std::nullopt;
}

constexpr std::optional<std::uint32_t> ParityBits(TParityBits parity)
{
    switch (parity) {
    case prNone: return 0u;
    case prOdd: return PARENB | PARODD;
    case prEven: return PARENB;
    // CMSPAR makes the parity bit constant: with PARODD it is 1 (mark), without it 0 (space).
    case prMark: return PARENB | CMSPAR | PARODD;
    case prSpace: return PARENB | CMSPAR;
    }
    return std::nullopt;
}

// 1.5 stop bits exist only with 5 data bits (CSTOPB there means 1.5), and
// 2 stop bits only with 6 to 8.
constexpr std::optional<std::uint32_t> StopBits(TStopBits stop, TDataBits data)
{
    switch (stop) {
    case sbOneStopBit: return 0u;
    case sbOne5StopBits:
        if (data != dbFive)
            return std::nullopt;
        return CSTOPB;
    case sbTwoStopBits:
        if (data == dbFive)
            return std::nullopt;
        return CSTOPB;
    }
    return std::nullopt;
}

// Every row of the line-setting table has its termios meaning above: a row
// added without its case does not compile.
static_assert(std::ranges::all_of(kParityRows, [](const TParityRow& row) { return ParityBits(row.Value).has_value(); }));
static_assert(std::ranges::all_of(kDataBitsRows, [](const TDataBitsRow& row) { return SizeBits(row.Value).has_value(); }));
// One fitting data size is enough here, since 1.5 and 2 stop bits each exclude some sizes.
static_assert(std::ranges::all_of(kStopBitsRows, [](const TStopBitsRow& stop) {
    return std::ranges::any_of(kDataBitsRows,
                               [&](const TDataBitsRow& data) { return StopBits(stop.Value, data.Value).has_value(); });
}));

}

std::optional<TRawLine> MapLineSettings(const TLineSettings& settings)
{
    const unsigned speed = BitsPerSecondOf(settings);
    const auto size = SizeBits(settings.DataBits);
    const auto parity = ParityBits(settings.Parity);
    const auto stop = StopBits(settings.StopBits, settings.DataBits);
    if (speed == 0 || !size || !parity || !stop)
        return std::nullopt;
    TRawLine line;
    // OFlag and LFlag keep their zero defaults, which is what turns off output processing, echo
    // and signals.
    line.IFlag = PARMRK | INPCK;
    // HUPCL: the driver lowers DTR and RTS at the last close, also when the
    // program dies, so a device that watches DTR sees the terminal go.
    line.CFlag = *size | *parity | *stop | CREAD | CLOCAL | HUPCL;
    // With VTIME 0 there is no timer, so a blocking read waits until at least one byte arrives.
    line.VMin = 1;
    line.VTime = 0;
    line.Speed = speed;
    return line;
}

TRawLine LineForFraming(const TRawLine& line, TFraming framing)
{
    if (framing == TFraming::Real)
        return line;
    TRawLine unmarked = line;
    // Without PARMRK a data byte FF arrives once, not doubled, so this input must not go through
    // the mark decoder.
    unmarked.IFlag &= ~static_cast<std::uint32_t>(PARMRK | INPCK);
    return unmarked;
}

bool LineReadBackMatches(const TRawLine& want, const TRawLine& got, TFraming framing)
{
    // For example, 7 data bits with even parity read back from a pseudo-terminal as 8 without
    // parity still match; stop bits and flow control are compared for both framings.
    std::uint32_t cmask = kCheckedCFlag;
    if (framing == TFraming::Virtual)
        cmask &= ~kFramingBits;
    return (want.CFlag & cmask) == (got.CFlag & cmask)
        && (want.IFlag & kCheckedIFlag) == (got.IFlag & kCheckedIFlag)
        && (want.LFlag & kCheckedLFlag) == (got.LFlag & kCheckedLFlag)
        && (want.OFlag & OPOST) == (got.OFlag & OPOST)
        && want.VMin == got.VMin && want.VTime == got.VTime;
}
