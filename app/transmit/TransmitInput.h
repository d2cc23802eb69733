#pragma once
// TransmitInput: the key handling of one channel's transmit field. Every
// accepted character, and every byte completed as two hexadecimal digits typed
// with Ctrl held ("0" to "9" and "A" to "F" of the main keyboard, not the
// keypad), is typed at once: handed to the type action given at construction,
// which draws, records and sends it (ChannelPanel::SendAsTyped). Enter types
// its bytes (CR LF unless SetEnterBytes says otherwise) as one unit, so that
// what went out is what the field shows. A character of the keyboard layout's AltGr level is a typed
// character like any other, even though the key-down reported Ctrl+Alt.
// Rejected characters and abandoned hex entries sound the system beep. The
// Pause/Break key (with any modifiers) runs the break action and nothing
// else: nothing is typed for it and a pending hex digit stays pending.
//
// Typed characters go out in the channel's character set: under UTF-8 a
// character beyond ASCII is typed as its two to four bytes, in one unit ("°"
// types C2 B0).
//
// State: the shift state of the last key-down and the pending hex digit. Both
// change before any action runs, so an action that throws never leaves a
// completed entry pending. After a completed entry the shift state is that
// key's again, for its own character event.
//
// Threads: UI thread only. Errors: exceptions of the actions (a failed send)
// are not caught.
#include "app/transmit/KeyTranslation.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class QKeyEvent;

class TransmitInput {
public:
    // The bytes of one key, in order: one byte, or CR LF for Enter.
    using TypeAction = std::function<void(std::span<const std::uint8_t> bytes)>;
    using BreakAction = std::function<void()>;

    explicit TransmitInput(TypeAction type, BreakAction sendBreak = {});

    // A key went down: shift is stored; Ctrl alone with a hex-digit key takes
    // the digit, or completes the byte with the pending one; Pause sends a
    // break.
    void KeyDown(std::uint16_t virtualKey, TShiftState shift);
    // A character arrived; it is always consumed (ch is 0 on return).
    void KeyPress(char& ch, CharacterLevel level = CharacterLevel::Key);
    // A character arrived as its bytes in the character set: one byte goes to
    // KeyPress; the bytes of a UTF-8 character beyond ASCII are accepted or
    // rejected together, as KeyPress does with a printable character.
    void KeyPressEncoded(std::string_view encoded, CharacterLevel level = CharacterLevel::Key);

    // The character set typed characters are sent in (Latin-1 at first).
    CharacterSet Charset() const { return charset_; }
    void SetCharset(CharacterSet charset) { charset_ = charset; }

    // What Enter types: CR LF, CR or LF.
    void SetEnterBytes(std::span<const std::uint8_t> bytes) { enter_.assign(bytes.begin(), bytes.end()); }

    TShiftState LastShiftState() const { return lastShift_; }
    bool HexPending() const { return hexPending_; }
    // The pending digit ('0'..'9', 'A'..'F'); meaningful while HexPending().
    char PendingHexDigit() const { return pendingDigit_; }

private:
    void Accept(std::uint8_t b);

    TypeAction type_;
    BreakAction sendBreak_;
    TShiftState lastShift_;
    bool hexPending_ = false;
    char pendingDigit_ = 0;
    CharacterSet charset_ = CharacterSet::Latin1;
    std::vector<std::uint8_t> enter_{'\r', '\n'};
};

// The transmit field's handlers over Qt key events: the key-down view of the
// event into KeyDown, and each character the event delivers, with its level,
// into KeyPress (KeyPressEncoded, in the input's character set). Scan codes
// are read as the running platform has them.
void TransmitKeyDown(TransmitInput& input, const QKeyEvent& event, ScanCodes scanCodes = PlatformScanCodes());
void TransmitKeyPress(TransmitInput& input, const QKeyEvent& event, ScanCodes scanCodes = PlatformScanCodes());
