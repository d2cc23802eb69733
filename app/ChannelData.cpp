/*
 * Buffers a channel's bytes and draws them, with live drawing and Redraw both going through
 * RenderRxByte and RenderTxByte so that they follow the same rules. AppendReceived buffers and
 * draws in one call, while transmitted bytes need RenderTxByte and RecordTx from the caller; with
 * only one of them, Redraw would change what the field shows.
 */
#include "app/ChannelData.h"

#include "app/DisplayRender.h"
#include "platform/display/LineStore.h"

using display_render::DrawByte;
using display_render::LineEndCaret;

ChannelData::ChannelData(LineStore& receiveDisplay, LineStore& transmitField)
    : receiveDisplay_(receiveDisplay)
    , transmitField_(transmitField)
{
}

void ChannelData::AppendReceived(std::uint8_t b)
{
    received_.Append(b);
    RenderRxByte(b);
}

void ChannelData::RenderRxByte(std::uint8_t b)
{
    DrawByte(receiveDisplay_, mode_, b, rxLineEndPending_, LineEndCaret::Stays);
}

void ChannelData::RenderTxByte(std::uint8_t b)
{
    DrawByte(transmitField_, mode_, b, txLineEndPending_, LineEndCaret::ToEnd);
}

void ChannelData::RecordTx(std::uint8_t b)
{
    transmitted_.Append(b);
}

void ChannelData::Redraw()
{
    // Without this the bytes already shown would appear twice. ClearRx and ClearTx can't stand in
    // for it, as they empty the buffers read below.
    ClearDisplays();
    received_.ForEachBlock([this](const std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            RenderRxByte(data[i]);
    });
    transmitted_.ForEachBlock([this](const std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            RenderTxByte(data[i]);
    });
}

void ChannelData::ClearDisplays()
{
    receiveDisplay_.Clear();
    transmitField_.Clear();
}

void ChannelData::ClearRx()
{
    receiveDisplay_.Clear();
    received_.Clear();
}

void ChannelData::ClearTx()
{
    transmitField_.Clear();
    transmitted_.Clear();
}

void ChannelData::ResetAll()
{
    ClearRx();
    ClearTx();
}
