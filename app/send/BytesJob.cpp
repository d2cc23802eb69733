#include "app/send/BytesJob.h"

#include <algorithm>

TBytesJob::TBytesJob(std::vector<std::uint8_t> bytes, bool typed)
    : bytes_(std::move(bytes))
    , typed_(typed)
{
}

void TBytesJob::Append(std::span<const std::uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

TSendNext TBytesJob::Step(TSendLine& line, std::size_t maxBytes)
{
    const std::size_t count = std::min(maxBytes, bytes_.size() - next_);
    const std::span<const std::uint8_t> slice(bytes_.data() + next_, count);
    // Counted as done before the send, which draws and records them even
    // when it raises.
    next_ += count;
    line.Send(slice);
    return next_ < bytes_.size() ? TSendNext::More() : TSendNext::Finished();
}
