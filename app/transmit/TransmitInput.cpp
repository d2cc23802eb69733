/*
 * Turns key events into bytes for the type action. The key-down of a key has to come before its
 * characters, because KeyDown stores the shift state by which they are judged. Two Ctrl digits
 * become a byte in KeyDown itself; characters are split from the event's text and pass through
 * KeyPressEncoded, which leaves the one-byte ones to KeyPress. Both paths share the pending digit,
 * which an accepted character drops.
 */
#include "app/transmit/TransmitInput.h"

#include "app/transmit/TextEncoding.h"
#include "platform/gui/Beep.h"

#include <QGuiApplication>

#include <optional>
#include <string>
#include <utility>

namespace {

constexpr char kCarriageReturn = '\r';

// The hex digit a main-keyboard key stands for.
std::optional<char> HexDigitOfKey(std::uint16_t virtualKey)
{
    // Virtual key codes of these keys equal their ASCII codes; keypad digits start at 0x60 and so
    // fall outside both ranges.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'F'))
        return static_cast<char>(virtualKey);
    return std::nullopt;
}

std::uint8_t HexValue(char digit)
{
    // Needs an upper-case digit, as HexDigitOfKey returns it: 'C' gives 67 - 65 + 10 = 12.
    return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
}

bool IsHexLetter(unsigned char c)
{
    const unsigned char upper = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    return upper >= 'A' && upper <= 'F';
}

} // namespace

TransmitInput::TransmitInput(TypeAction type, BreakAction sendBreak)
    : type_(std::move(type))
    , sendBreak_(std::move(sendBreak))
{
}

void TransmitInput::KeyDown(std::uint16_t virtualKey, TShiftState shift)
{
    lastShift_ = shift;
    if (virtualKey == VK_PAUSE) {
        if (sendBreak_)
            sendBreak_();
        return;
    }
    // An exact match: Ctrl+Shift or Ctrl+Alt with a digit takes nothing and leaves a pending digit
    // as it is.
    if (shift != TShiftState{ssCtrl})
        return;
    const auto digit = HexDigitOfKey(virtualKey);
    if (!digit)
        return;
    if (!hexPending_) {
        pendingDigit_ = *digit;
        hexPending_ = true;
        return;
    }
    hexPending_ = false;
    // The first digit is the high half: '4' then 'A' gives 4 << 4 | 10 = 0x4A.
    Accept(static_cast<std::uint8_t>(HexValue(pendingDigit_) << 4 | HexValue(*digit)));
    // This key's character event is still to come and belongs to this
    // key-down, whatever an action did meanwhile.
    lastShift_ = shift;
}

void TransmitInput::KeyPress(char& ch, CharacterLevel level)
{
    const auto code = static_cast<unsigned char>(ch);
    ch = 0;
    if (lastShift_.Contains(ssCtrl) && level != CharacterLevel::AltGr) {
        // KeyDown has already taken Ctrl alone with A to F, so its character, a code 1 to 6 or the
        // letter, passes without a beep.
        if (code < 10 || IsHexLetter(code))
            return;
        SystemBeep();
        return;
    }
    if (code == kCarriageReturn) {
        // A copy: the action may change what Enter sends.
        const std::vector<std::uint8_t> enter = enter_;
        type_(enter);
        return;
    }
    if (code < 32) {
        SystemBeep();
        return;
    }
    // Only the half-entered byte is lost: Ctrl+4 and then x beeps and types x. Enter and control
    // characters returned earlier, so they keep the digit pending.
    if (hexPending_) {
        hexPending_ = false;
        SystemBeep();
    }
    Accept(code);
}

void TransmitInput::KeyPressEncoded(std::string_view encoded, CharacterLevel level)
{
    if (encoded.size() == 1) {
        char ch = encoded.front();
        KeyPress(ch, level);
        return;
    }
    if (encoded.empty())
        return;
    // Only a printable character beyond ASCII has more than one byte.
    if (lastShift_.Contains(ssCtrl) && level != CharacterLevel::AltGr) {
        SystemBeep();
        return;
    }
    if (hexPending_) {
        hexPending_ = false;
        SystemBeep();
    }
    type_({reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()});
}

void TransmitInput::Accept(std::uint8_t b)
{
    // The span points at the parameter, so the bytes last only for this call.
    type_({&b, 1});
}

void TransmitKeyDown(TransmitInput& input, const QKeyEvent& event, ScanCodes scanCodes)
{
    const TKeyDown down = KeyDownOf(event, QGuiApplication::mouseButtons(), scanCodes);
    input.KeyDown(down.virtualKey, down.shift);
}

void TransmitKeyPress(TransmitInput& input, const QKeyEvent& event, ScanCodes scanCodes)
{
    // Read once, so an action that changes the set cannot alter how this event's bytes are split.
    const CharacterSet set = input.Charset();
    const CharacterLevel level = CharacterLevelOf(event, scanCodes, set);
    const std::string characters = CharactersOf(event, scanCodes, set);
    const std::string_view all(characters);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t length =
            set == CharacterSet::Utf8
                ? static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(all[at])))
                : 1;
        const std::string_view character = all.substr(at, length);
        input.KeyPressEncoded(character, level);
        // substr shortens a sequence cut off at the end, so the step is the size really taken.
        at += character.size();
    }
}
