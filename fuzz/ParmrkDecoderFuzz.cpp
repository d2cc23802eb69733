// Fuzz target for the PARMRK break decoder: any bytes as what a terminal
// gives. Besides crashes it traps on broken promises: the output never
// passes the bound Feed promises (count + kExtraOut), never holds more bytes
// than went in plus one open mark, and the input cut anywhere (the first
// byte picks where, and every byte alone for short inputs) decodes to the
// same bytes and breaks as the whole.
#include "platform/serial/thread/ParmrkDecoder.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct TDecoded {
    std::vector<std::uint8_t> Bytes;
    std::size_t Breaks = 0;

    friend bool operator==(const TDecoded&, const TDecoded&) = default;
};

TDecoded Decode(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& pieces)
{
    TDecoded decoded;
    TParmrkDecoder decoder;
    for (const auto& [bytes, count] : pieces) {
        // Guard bytes behind the room Feed may use.
        std::vector<std::uint8_t> out(count + TParmrkDecoder::kExtraOut + 8, 0xA5);
        const TParmrkDecoder::TResult r = decoder.Feed(bytes, count, out.data());
        Require(r.Bytes <= count + TParmrkDecoder::kExtraOut);
        for (std::size_t i = count + TParmrkDecoder::kExtraOut; i < out.size(); ++i)
            Require(out[i] == 0xA5);
        Require(r.Breaks <= (count + 2) / 3 + 1);
        decoded.Bytes.insert(decoded.Bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.Bytes));
        decoded.Breaks += r.Breaks;
    }
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t* input = data + 1;
    const std::size_t count = size - 1;
    const std::size_t at = count == 0 ? 0 : data[0] % (count + 1);
    const TDecoded whole = Decode({{input, count}});
    Require(whole.Bytes.size() <= count);
    Require(Decode({{input, at}, {input + at, count - at}}) == whole);
    if (count <= 256) {
        std::vector<std::pair<const std::uint8_t*, std::size_t>> bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.emplace_back(input + i, 1);
        Require(Decode(bytes) == whole);
    }
    return 0;
}
