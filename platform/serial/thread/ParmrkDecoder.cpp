/*
 * Copies runs of plain bytes whole and walks the marks between them one byte at a time, with
 * state_ telling how much of a mark has been seen. Because state_ outlives the call, chunks must
 * be fed in the order they were read.
 */
#include "platform/serial/thread/ParmrkDecoder.h"

#include <cstring>

TParmrkDecoder::TResult TParmrkDecoder::Feed(const std::uint8_t* chunk, std::size_t count, std::uint8_t* out)
{
    TResult result;
    const std::uint8_t* at = chunk;
    const std::uint8_t* const end = chunk + count;
    std::uint8_t* to = out;
    while (at < end) {
        if (state_ == TState::Data) {
            const auto* mark =
                static_cast<const std::uint8_t*>(std::memchr(at, 0xFF, static_cast<std::size_t>(end - at)));
            const std::uint8_t* runEnd = mark ? mark : end;
            std::memcpy(to, at, static_cast<std::size_t>(runEnd - at));
            to += runEnd - at;
            if (!mark)
                break;
            at = mark + 1;
            state_ = TState::Mark;
            continue;
        }
        const std::uint8_t b = *at++;
        if (state_ == TState::Mark) {
            if (b == 0x00) {
                state_ = TState::MarkZero;
                continue;
            }
            // FF FF is FF; anything else after FF cannot come from the line
            // discipline, so keep both bytes rather than lose one.
            *to++ = 0xFF;
            // This is where the extra output byte can come from: with the FF in the last chunk and
            // 41 alone in this one, one input byte gives two, FF 41.
            if (b != 0xFF)
                *to++ = b;
            state_ = TState::Data;
            continue;
        }
        if (b == 0x00)
            ++result.Breaks;
        else
            *to++ = b;
        state_ = TState::Data;
    }
    result.Bytes = static_cast<std::size_t>(to - out);
    return result;
}
