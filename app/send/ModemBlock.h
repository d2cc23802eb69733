#pragma once
// The blocks of XMODEM and YMODEM as a sender writes them:
//   SOH (128 data bytes) or STX (1024), the block number, its complement,
//   the data padded with SUB (0x1A), then a checksum byte (the sum of the
//   data bytes) or the CRC-16 (polynomial 0x1021, start 0, high byte first).
// A YMODEM header block (block 0) holds the file's name, a NUL, its size in
// decimal and its modification time in octal, padded with NUL; the batch ends
// with an empty block 0.
//
// Threads: pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace modem {

inline constexpr std::uint8_t SOH = 0x01;
inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t EOT = 0x04;
inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t NAK = 0x15;
inline constexpr std::uint8_t CAN = 0x18;
inline constexpr std::uint8_t SUB = 0x1A;
inline constexpr std::uint8_t CrcRequest = 'C';

inline constexpr std::size_t kShortBlock = 128;
inline constexpr std::size_t kLongBlock = 1024;

enum class TCheck { Sum, Crc16 };

std::uint16_t Crc16(std::span<const std::uint8_t> data);
std::uint8_t Checksum(std::span<const std::uint8_t> data);

// A data block of blockSize (kShortBlock or kLongBlock) carrying data
// (at most blockSize bytes) padded with pad.
std::vector<std::uint8_t> DataBlock(std::uint8_t number, std::span<const std::uint8_t> data, std::size_t blockSize,
                                    TCheck check, std::uint8_t pad = SUB);

// YMODEM block 0 for a file (always CRC-16); a 1024-byte block when the name
// does not fit in 128.
std::vector<std::uint8_t> HeaderBlock(const std::string& name, std::uint64_t size, std::int64_t modified);
// The empty block 0 that ends a YMODEM batch.
std::vector<std::uint8_t> EndOfBatchBlock();

} // namespace modem
