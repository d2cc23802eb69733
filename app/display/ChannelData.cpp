/*
 * Keeps a channel's received and transmitted bytes and drives the layouts that show them. New
 * bytes go into a buffer first and are then drawn from it. A change of mode or options reaches an
 * empty layout at once and a filled one through Redraw, which starts both layouts over and lays
 * the buffers out again, in slices if a scheduler is set.
 */
#include "app/display/ChannelData.h"

#include "platform/display/LineStore.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using display_render::LineEndCaret;

// The layouts keep references to the two buffers, so the buffers must stay declared before them:
// they are then built first and destroyed last.
ChannelData::ChannelData(LineStore& receiveDisplay, LineStore& transmitField)
    : receiveDisplay_(receiveDisplay)
    , transmitField_(transmitField)
    , receiveLayout_(receiveDisplay, received_, LineEndCaret::Stays)
    , transmitLayout_(transmitField, transmitted_, LineEndCaret::ToEnd)
{
}

void ChannelData::SetMode(std::uint8_t mode)
{
    mode_ = mode;
    receiveLayout_.SetModeIfEmpty(mode_, options_);
    transmitLayout_.SetModeIfEmpty(mode_, options_);
}

void ChannelData::SetOptions(const TextOptions& options)
{
    options_ = options;
    receiveLayout_.SetModeIfEmpty(mode_, options_);
    transmitLayout_.SetModeIfEmpty(mode_, options_);
}

void ChannelData::SetReceiveHeld(bool held)
{
    // The count restarts only when a hold begins. Holding again while held keeps it, and releasing
    // leaves the last count readable.
    if (held && !receiveLayout_.Held())
        heldBytes_ = 0;
    receiveLayout_.SetHeld(held);
}

void ChannelData::AppendReceived(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The buffer must hold the bytes before DrawBuffered, which is told only their number.
    received_.Append(bytes, count);
    receiveLayout_.DrawBuffered(count);
    if (receiveLayout_.Held())
        heldBytes_ += count;
}

void ChannelData::AppendReceived(std::uint8_t b)
{
    received_.Append(b);
    receiveLayout_.DrawBuffered(1);
    if (receiveLayout_.Held())
        ++heldBytes_;
}

void ChannelData::RenderRxByte(std::uint8_t b)
{
    receiveLayout_.DrawUnbuffered(b);
}

void ChannelData::RenderTxByte(std::uint8_t b)
{
    transmitLayout_.DrawUnbuffered(b);
}

void ChannelData::RecordTx(std::uint8_t b)
{
    transmitted_.Append(b);
    transmitLayout_.Recorded(b);
}

void ChannelData::Redraw()
{
    receiveLayout_.StartOver(mode_, options_, 0);
    transmitLayout_.StartOver(mode_, options_, 0);
    if (!scheduleRebuild_) {
        FinishRebuild();
        return;
    }
    RebuildSlice();
}

void ChannelData::ClearDisplays()
{
    // Starting at the buffer's end leaves the bytes stored but undrawn, so only what arrives later
    // is shown.
    receiveLayout_.StartOver(mode_, options_, received_.Size());
    transmitLayout_.StartOver(mode_, options_, transmitted_.Size());
}

void ChannelData::ClearRx()
{
    received_.Clear();
    receiveLayout_.StartOver(mode_, options_, 0);
    if (cleared_)
        cleared_(false);
}

void ChannelData::ClearTx()
{
    transmitted_.Clear();
    transmitLayout_.StartOver(mode_, options_, 0);
    if (cleared_)
        cleared_(true);
}

void ChannelData::ResetAll()
{
    ClearRx();
    ClearTx();
}

void ChannelData::SetRebuildScheduler(std::function<void()> schedule, std::size_t sliceBytes)
{
    scheduleRebuild_ = std::move(schedule);
    sliceBytes_ = sliceBytes > 0 ? sliceBytes : kRebuildSliceBytes;
    // A request made to the former scheduler no longer counts; otherwise the flag would keep the
    // new one from being asked.
    rebuildScheduled_ = false;
    if (Rebuilding())
        RebuildSlice();
}

bool ChannelData::Rebuilding() const
{
    return receiveLayout_.Behind() || transmitLayout_.Behind();
}

void ChannelData::ContinueRebuild()
{
    // The flag is cleared first so that RebuildSlice can ask for the next slice.
    rebuildScheduled_ = false;
    RebuildSlice();
}

void ChannelData::FinishRebuild()
{
    receiveLayout_.CatchUp(SIZE_MAX);
    transmitLayout_.CatchUp(SIZE_MAX);
}

// One slice is laid out across both displays, the transmit field first (it
// is small), so that a slice costs about the same whatever the buffers hold.
void ChannelData::RebuildSlice()
{
    const std::size_t done = transmitLayout_.CatchUp(sliceBytes_);
    // The receive display gets what the transmit field left: of a 4 MiB slice with 1 MiB used, 3
    // MiB.
    receiveLayout_.CatchUp(sliceBytes_ - std::min(done, sliceBytes_));
    if (!Rebuilding() || rebuildScheduled_ || !scheduleRebuild_)
        return;
    rebuildScheduled_ = true;
    scheduleRebuild_();
}
