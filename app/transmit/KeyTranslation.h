#pragma once
// Key events of the transmit field in the terms its handlers work with: the
// virtual-key code and modifier set a key-down reports, and the 8-bit
// (code page 1252) characters the key's character events deliver, following
// the conventions of a Windows keyboard: Ctrl+letter gives the letter's control
// code, Ctrl+digit gives no character, Alt without Ctrl gives none, AltGr
// counts as Ctrl+Alt, keys without text (Delete, Insert, arrows, function keys)
// give none. The characters a layout gives on its AltGr level are told apart
// from what Ctrl+Alt does with a key (CharacterLevelOf).
//
// UI thread. Nothing here fails: keys without a virtual-key code report 0, and
// a typed character outside code page 1252 arrives as SUB (26), the substitute
// character, which the transmit field rejects with a beep like any control
// character. Under UTF-8 (the channel's character set) typed characters
// arrive as their UTF-8 bytes instead.
#include "app/display/TextOptions.h"

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <initializer_list>
#include <string>

class QKeyEvent;

enum TShiftFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftFlag values.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags)
    {
        for (TShiftFlag flag : flags)
            Include(flag);
    }

    constexpr bool Contains(TShiftFlag flag) const { return (bits_ & Bit(flag)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TShiftState& Include(TShiftFlag flag)
    {
        bits_ = static_cast<std::uint8_t>(bits_ | Bit(flag));
        return *this;
    }
    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    static constexpr std::uint8_t Bit(TShiftFlag flag) { return static_cast<std::uint8_t>(1u << flag); }
    std::uint8_t bits_ = 0;
};

// Readable form for test messages, e.g. "{Shift,Ctrl}".
std::string ToString(TShiftState shift);

// Virtual-key codes used by name. Digit keys are '0'..'9' (0x30..0x39) and
// letter keys 'A'..'Z' (0x41..0x5A).
constexpr std::uint16_t VK_BACK = 0x08;
constexpr std::uint16_t VK_TAB = 0x09;
constexpr std::uint16_t VK_CLEAR = 0x0C;
constexpr std::uint16_t VK_RETURN = 0x0D;
constexpr std::uint16_t VK_SHIFT = 0x10;
constexpr std::uint16_t VK_CONTROL = 0x11;
constexpr std::uint16_t VK_MENU = 0x12;
constexpr std::uint16_t VK_PAUSE = 0x13;
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_SPACE = 0x20;
constexpr std::uint16_t VK_INSERT = 0x2D;
constexpr std::uint16_t VK_DELETE = 0x2E;
constexpr std::uint16_t VK_NUMPAD0 = 0x60;
constexpr std::uint16_t VK_NUMPAD9 = 0x69;
constexpr std::uint16_t VK_F1 = 0x70;

struct TKeyDown {
    std::uint16_t virtualKey = 0;
    TShiftState shift;
};

// Whether the event's native scan code may be read as an XKB keycode (X11 and
// Wayland), which places the digit row and the letter keys by position the way
// Windows does on layouts whose digit row is shifted (AZERTY) or whose letters
// are not Latin.
enum class ScanCodes { Ignore, Xkb };

// How the running platform's scan codes are read.
ScanCodes PlatformScanCodes();

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The key-down view of a key press, with the mouse buttons held now and the
// scan-code reading of the running platform.
TKeyDown KeyDownOf(const QKeyEvent& event);
TKeyDown KeyDownOf(const QKeyEvent& event, Qt::MouseButtons buttons, ScanCodes scanCodes);

// The characters (usually none or one) the key press delivers, in order, as
// bytes of the character set (one a character under Latin-1).
std::string CharactersOf(const QKeyEvent& event);
std::string CharactersOf(const QKeyEvent& event, ScanCodes scanCodes, CharacterSet set = CharacterSet::Latin1);

// Where a key press's characters come from. AltGr: typed on the layout's AltGr
// level (German AltGr+Q gives "@", French AltGr+0 gives "@"), which X11 and
// Windows report as Ctrl+Alt and some platforms as the group switch. Such a
// press delivers printable characters, none of them the key's own digit or
// letter: Ctrl+Alt+4 giving "4" and Ctrl+Alt+Q giving "q" or its control code
// are Key, Ctrl+Alt with the key.
enum class CharacterLevel { Key, AltGr };

CharacterLevel CharacterLevelOf(const QKeyEvent& event, ScanCodes scanCodes,
                                CharacterSet set = CharacterSet::Latin1);
