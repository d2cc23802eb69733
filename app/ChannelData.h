#pragma once
// ChannelData: what one channel keeps for its two displays: the display mode,
// the received-data and transmitted-data buffers, and the line-end pending
// flag of the receive display and of the transmit field. It draws bytes into
// the two LineStores it is given (not owned; they must outlive it) with the
// rules of DisplayRender.
//
// Mode: 0 ASCII, 1 HEX, 2 both; every other value draws as HEX.
//
// Threads: UI thread only (bytes of one channel are drawn in arrival order).
// Errors: none; drawing cannot fail and the buffers have no limit.
#include "platform/display/ByteChunks.h"

#include <cstdint>

class LineStore;

class ChannelData {
public:
    ChannelData(LineStore& receiveDisplay, LineStore& transmitField);

    std::uint8_t Mode() const { return mode_; }
    // Sets the mode only; Redraw shows the buffers in it.
    void SetMode(std::uint8_t mode) { mode_ = mode; }

    // Appends b to the received-data buffer and draws it into the receive display.
    void AppendReceived(std::uint8_t b);
    // Draw one byte into the receive display / transmit field (no buffering).
    void RenderRxByte(std::uint8_t b);
    void RenderTxByte(std::uint8_t b);
    // Appends b to the transmitted-data buffer (no drawing).
    void RecordTx(std::uint8_t b);

    // Empties both displays and draws both buffers again, first to last, in
    // the current mode: what a mode radio button does after SetMode.
    void Redraw();
    // Empties both displays, keeps the buffers (connecting does this).
    void ClearDisplays();
    // "clear Rx": receive display and received-data buffer.
    void ClearRx();
    // "clear Tx": transmit field and transmitted-data buffer.
    void ClearTx();
    // Both displays and both buffers (applying a session); the mode stays.
    void ResetAll();

    const ByteChunks& Received() const { return received_; }
    const ByteChunks& Transmitted() const { return transmitted_; }
    bool RxLineEndPending() const { return rxLineEndPending_; }
    bool TxLineEndPending() const { return txLineEndPending_; }

    LineStore& ReceiveDisplay() { return receiveDisplay_; }
    LineStore& TransmitField() { return transmitField_; }

private:
    LineStore& receiveDisplay_;
    LineStore& transmitField_;
    std::uint8_t mode_ = 0;
    ByteChunks received_;
    ByteChunks transmitted_;
    bool rxLineEndPending_ = false;
    bool txLineEndPending_ = false;
};
