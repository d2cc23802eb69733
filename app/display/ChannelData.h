#pragma once
// ChannelData: what one channel keeps for its two displays: the display mode,
// the received-data and transmitted-data buffers, and the layout of the
// receive display and of the transmit field (DisplayLayout: their lines are
// made from the buffers and a compact index, never kept as text; the
// LineStores it is given show them and must outlive it).
//
// Mode: 0 ASCII, 1 HEX, 2 both; every other value draws as HEX.
//
// A mode change (Redraw) rebuilds only the index. Where that is long (ASCII
// over a large buffer) it runs in slices of kRebuildSliceBytes: the first
// at once, the others each when the rebuild scheduler calls ContinueRebuild
// (the window runs them from its event loop, so it answers input meanwhile).
// Without a scheduler Redraw finishes at once.
//
// Threads: UI thread only (bytes of one channel are drawn in arrival order).
// Errors: none; drawing cannot fail and the buffers have no limit.
#include "app/display/DisplayLayout.h"
#include "app/display/TextOptions.h"
#include "platform/display/ByteChunks.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class LineStore;

class ChannelData {
public:
    static constexpr std::size_t kRebuildSliceBytes = std::size_t{4} << 20;

    ChannelData(LineStore& receiveDisplay, LineStore& transmitField);

    std::uint8_t Mode() const { return mode_; }
    // How the ASCII lines read the bytes (character set, ANSI escapes);
    // like the mode, Redraw shows the buffers with them.
    const TextOptions& Options() const { return options_; }
    void SetOptions(const TextOptions& options);
    // Sets the mode; Redraw shows the buffers in it (an empty display takes
    // it at once).
    void SetMode(std::uint8_t mode);

    // Appends bytes to the received-data buffer and draws them into the
    // receive display: the same result as appending and drawing them one by
    // one.
    void AppendReceived(const std::uint8_t* bytes, std::size_t count);
    void AppendReceived(std::uint8_t b);
    // Draw one byte into the receive display / transmit field (no buffering).
    void RenderRxByte(std::uint8_t b);
    void RenderTxByte(std::uint8_t b);
    // Appends b to the transmitted-data buffer (no drawing).
    void RecordTx(std::uint8_t b);

    // Holds the receive display (DisplayLayout::SetHeld): what arrives is
    // stored and laid out, the view stays. HeldBytes counts the bytes
    // received since the hold began.
    bool ReceiveHeld() const { return receiveLayout_.Held(); }
    void SetReceiveHeld(bool held);
    std::size_t HeldBytes() const { return heldBytes_; }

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
    // Called after a buffer was emptied: the received-data buffer (false) or
    // the transmitted-data buffer (true).
    void SetClearHandler(std::function<void(bool transmitted)> cleared) { cleared_ = std::move(cleared); }

    // The scheduler asks for ContinueRebuild to be called soon (once per
    // request); empty: Redraw finishes at once. sliceBytes 0 keeps the
    // default slice.
    void SetRebuildScheduler(std::function<void()> schedule, std::size_t sliceBytes = 0);
    bool Rebuilding() const;
    // Lays out the next slice; asks for another while there is more.
    void ContinueRebuild();
    // Lays out all that is left now.
    void FinishRebuild();

    const ByteChunks& Received() const { return received_; }
    const ByteChunks& Transmitted() const { return transmitted_; }
    bool RxLineEndPending() const { return receiveLayout_.LineEndPending(); }
    bool TxLineEndPending() const { return transmitLayout_.LineEndPending(); }
    const DisplayLayout& ReceiveLayout() const { return receiveLayout_; }
    const DisplayLayout& TransmitLayout() const { return transmitLayout_; }

    LineStore& ReceiveDisplay() { return receiveDisplay_; }
    LineStore& TransmitField() { return transmitField_; }

private:
    void RebuildSlice();

    LineStore& receiveDisplay_;
    LineStore& transmitField_;
    std::uint8_t mode_ = 0;
    TextOptions options_;
    ByteChunks received_;
    ByteChunks transmitted_;
    DisplayLayout receiveLayout_;
    DisplayLayout transmitLayout_;
    std::function<void()> scheduleRebuild_;
    std::size_t sliceBytes_ = kRebuildSliceBytes;
    bool rebuildScheduled_ = false;
    std::function<void(bool)> cleared_;
    std::size_t heldBytes_ = 0;
};
