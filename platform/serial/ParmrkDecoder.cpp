#include "platform/serial/ParmrkDecoder.h"

TParmrkDecoder::TResult TParmrkDecoder::Feed(const std::uint8_t* chunk, std::size_t count,
                                             std::vector<std::uint8_t>& out)
{
    TResult result;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = chunk[i];
        switch (fState) {
        case TState::Data:
            if (b == 0xFF)
                fState = TState::Mark;
            else
                out.push_back(b);
            break;
        case TState::Mark:
            if (b == 0x00) {
                fState = TState::MarkZero;
                break;
            }
            // FF FF is FF; anything else after FF cannot come from the line
            // discipline, so keep both bytes rather than lose one.
            out.push_back(0xFF);
            if (b != 0xFF)
                out.push_back(b);
            fState = TState::Data;
            break;
        case TState::MarkZero:
            if (b == 0x00)
                ++result.Breaks;
            else
                out.push_back(b);
            fState = TState::Data;
            break;
        }
    }
    return result;
}
