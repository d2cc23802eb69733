/*
 * Builds XMODEM and YMODEM blocks as byte vectors and keeps no state. DataBlock lays out each
 * block; the header and end blocks are data blocks with number 0 and zero padding.
 */
#include "app/send/ModemBlock.h"

#include <cstdio>

namespace modem {

std::uint16_t Crc16(std::span<const std::uint8_t> data)
{
    std::uint16_t crc = 0;
    for (std::uint8_t b : data) {
        // Each byte enters at the top, highest bit first. A lone 0x01 becomes 0x0100, is 0x8000
        // after seven shifts, and the eighth gives 0x1021.
        crc = static_cast<std::uint16_t>(crc ^ (b << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::uint8_t Checksum(std::span<const std::uint8_t> data)
{
    unsigned sum = 0;
    for (std::uint8_t b : data)
        sum += b;
    // Keeps the low eight bits: 0xFF + 0x02 gives 0x01.
    return static_cast<std::uint8_t>(sum);
}

std::vector<std::uint8_t> DataBlock(std::uint8_t number, std::span<const std::uint8_t> data, std::size_t blockSize,
                                    TCheck check, std::uint8_t pad)
{
    std::vector<std::uint8_t> block;
    // Three bytes before the body and at most two after it.
    block.reserve(blockSize + 5);
    block.push_back(blockSize == kLongBlock ? STX : SOH);
    block.push_back(number);
    block.push_back(static_cast<std::uint8_t>(~number));
    // Data beyond blockSize is cut off; shorter data is padded below.
    const std::size_t used = data.size() < blockSize ? data.size() : blockSize;
    block.insert(block.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(used));
    block.resize(3 + blockSize, pad);
    // The check covers the padding but not the three leading bytes.
    const std::span<const std::uint8_t> body(block.data() + 3, blockSize);
    if (check == TCheck::Sum) {
        block.push_back(Checksum(body));
        return block;
    }
    const std::uint16_t crc = Crc16(body);
    block.push_back(static_cast<std::uint8_t>(crc >> 8));
    block.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return block;
}

std::vector<std::uint8_t> HeaderBlock(const std::string& name, std::uint64_t size, std::int64_t modified)
{
    std::vector<std::uint8_t> info(name.begin(), name.end());
    info.push_back(0);
    char numbers[64];
    // Size in decimal, time in octal: 1000 and 8 give "1000 10". A time of 0 or less is left out.
    const int length =
        modified > 0 ? std::snprintf(numbers, sizeof numbers, "%llu %llo", static_cast<unsigned long long>(size),
                                     static_cast<unsigned long long>(modified))
                     : std::snprintf(numbers, sizeof numbers, "%llu", static_cast<unsigned long long>(size));
    info.insert(info.end(), numbers, numbers + length);
    // The extra 1 keeps room for a zero byte after the numbers.
    const std::size_t blockSize = info.size() + 1 <= kShortBlock ? kShortBlock : kLongBlock;
    if (info.size() > blockSize)
        info.resize(blockSize);
    return DataBlock(0, info, blockSize, TCheck::Crc16, 0);
}

std::vector<std::uint8_t> EndOfBatchBlock()
{
    // The body is all zeros, so its name is empty, which tells a YMODEM receiver that no file
    // follows.
    return DataBlock(0, {}, kShortBlock, TCheck::Crc16, 0);
}

} // namespace modem
