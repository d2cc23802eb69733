/*
 * Turns a Qt key event into a Windows-style virtual key with its modifier set, and into the bytes
 * the key types. VirtualKeyOf picks the code from the keypad, the key's position or the tables, in
 * that order. KeyDownOf pairs it with the set from ShiftStateOf, while CharactersOf uses it for
 * the control codes of Ctrl with a letter. CharacterLevelOf compares the typed bytes with the same
 * code to tell AltGr characters from Ctrl+Alt with a key. The code keeps no state between events,
 * and the overloads that take ScanCodes give the same result on any platform.
 */
#include "app/transmit/KeyTranslation.h"

#include "app/transmit/TextEncoding.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#include <array>
#include <optional>

namespace {

struct KeyCode {
    int key;
    std::uint16_t virtualKey;
};

// Keys outside the printable range, by Qt key.
constexpr KeyCode kSpecialKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},     {Qt::Key_Pause, 0x13},         {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_PageUp, 0x21},        {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},          {Qt::Key_Home, 0x24},          {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},           {Qt::Key_Right, 0x27},         {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, 0x2F},         {Qt::Key_Meta, 0x5B},          {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},      {Qt::Key_Menu, 0x5D},          {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};

// Printable keys of the main block that are neither digits nor letters, by the
// character they carry on a US keyboard, shifted or not.
constexpr KeyCode kPrintableKeys[] = {
    {Qt::Key_Space, VK_SPACE},  {Qt::Key_Exclam, '1'},       {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},       {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},   {Qt::Key_ParenRight, '0'},   {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},       {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},        {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},      {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},         {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},  {Qt::Key_QuoteDbl, 0xDE},
};

// Keys of the numeric keypad other than its digits.
constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// XKB keycodes (evdev code + 8) of the digit row, '1' to '0', and of the
// letter keys, by the letter a US keyboard shows on them.
constexpr int kXkbDigitOne = 10;
// Zero sits after nine in the row and in the codes, so it cannot be computed as '1' plus an
// offset.
constexpr int kXkbDigitZero = 19;
// The index gives the letter: entry 0 is 'A', so keycode 38 is reported as 'A'. The order must
// stay alphabetical.
constexpr std::array<std::uint8_t, 26> kXkbLetters = {
    38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58, // A..M
    57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52, // N..Z
};

// An empty result means the key is not in the table, which lets the caller try the next source.
std::optional<std::uint16_t> Find(const KeyCode* begin, const KeyCode* end, int key)
{
    for (const KeyCode* entry = begin; entry != end; ++entry) {
        if (entry->key == key)
            return entry->virtualKey;
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::uint16_t> Find(const KeyCode (&table)[N], int key)
{
    return Find(table, table + N, key);
}

// Keys without text of their own; an unknown key may still carry text (a
// composed character, for one).
bool IsSpecialKey(int key)
{
    // Qt numbers its non-character keys from Key_Escape upwards, above the Unicode values it uses
    // for printable keys.
    return key >= Qt::Key_Escape && key != Qt::Key_unknown;
}

// The digit row is read by position for any key, letters only on request: on a Latin layout
// Windows follows the layout's own letter, so a German Z must stay 'Z' although it sits where a US
// keyboard has Y. A scan code of 0 matches nothing, and the caller goes on with the key value.
std::optional<std::uint16_t> ByXkbPosition(const QKeyEvent& event, bool letterWanted)
{
    const auto code = static_cast<int>(event.nativeScanCode());
    // Keycode 13 gives '1' + 3 = '4', and 19 gives '0'.
    if (code >= kXkbDigitOne && code <= kXkbDigitZero)
        return static_cast<std::uint16_t>(code == kXkbDigitZero ? '0' : '1' + (code - kXkbDigitOne));
    if (!letterWanted)
        return std::nullopt;
    for (std::size_t i = 0; i < kXkbLetters.size(); ++i) {
        if (kXkbLetters[i] == code)
            return static_cast<std::uint16_t>('A' + i);
    }
    return std::nullopt;
}

// A letter other than A to Z: a letter key of a non-Latin layout, which
// Windows reports by the Latin letter of its position.
bool IsForeignLetter(int key)
{
    // Larger values do not fit a single QChar, and A to Z already have the right code.
    if (key <= 0 || key > 0xFFFF || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return false;
    return QChar(static_cast<char16_t>(key)).isLetter();
}

// Returns 0 when no rule knows the key.
std::uint16_t VirtualKeyOf(const QKeyEvent& event, ScanCodes scanCodes)
{
    const int key = event.key();
    // The keypad comes first because Qt gives its digits the same key values as the main row:
    // Key_5 with this modifier becomes 0x65, not '5'. Keypad keys not matched here, such as Enter,
    // go on to the general tables.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<std::uint16_t>(VK_NUMPAD0 + (key - Qt::Key_0));
        if (const auto code = Find(kKeypadKeys, key))
            return *code;
    } else if (scanCodes == ScanCodes::Xkb && !IsSpecialKey(key)) {
        // The position must be tried before the tables. On a French keyboard the unshifted 5 key
        // types "(", which kPrintableKeys would report as '9', while its keycode 14 gives '5'. A
        // Russian "Ф" at keycode 38 gives 'A'.
        if (const auto code = ByXkbPosition(event, IsForeignLetter(key)))
            return *code;
    }
    // Qt's values for these keys equal their ASCII codes, so no table is needed.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (key - Qt::Key_F1));
    if (const auto code = Find(kSpecialKeys, key))
        return *code;
    return Find(kPrintableKeys, key).value_or(0);
}

// Control codes of Ctrl with a punctuation key, as on a US keyboard.
std::optional<char> ControlPunctuation(int key)
{
    // The choice goes by the character and not the virtual key, so "@" counts wherever the layout
    // puts it. The result is optional because '\0' is a real character here and differs from no
    // character.
    switch (key) {
    case Qt::Key_At:
        return '\0';
    case Qt::Key_BracketLeft:
        return '\x1B';
    case Qt::Key_Backslash:
        return '\x1C';
    case Qt::Key_BracketRight:
        return '\x1D';
    case Qt::Key_AsciiCircum:
        return '\x1E';
    case Qt::Key_Underscore:
        return '\x1F';
    case Qt::Key_Space:
        return ' ';
    default:
        return std::nullopt;
    }
}

// The caller passes ctrl as true only for Ctrl without Alt, so AltGr+Enter still gives a carriage
// return.
std::string SpecialKeyCharacters(int key, bool ctrl)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return std::string(1, ctrl ? '\n' : '\r');
    case Qt::Key_Backspace:
        return std::string(1, ctrl ? '\x7F' : '\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return "\t";
    case Qt::Key_Escape:
        return "\x1B";
    default:
        return {};
    }
}

} // namespace

ScanCodes PlatformScanCodes()
{
    const QString platform = QGuiApplication::platformName();
    // Scan codes are numbered differently on other platforms, where kXkbLetters would give wrong
    // letters. The prefix also covers names such as "wayland-egl".
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return ScanCodes::Xkb;
    return ScanCodes::Ignore;
}

std::string ToString(TShiftState shift)
{
    // Indexed by the value of TShiftFlag, so the order must follow the enum.
    static constexpr const char* kNames[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
    std::string text = "{";
    for (int flag = ssShift; flag <= ssDouble; ++flag) {
        if (!shift.Contains(static_cast<TShiftFlag>(flag)))
            continue;
        // More than the opening brace means a name is already there and a comma is due. An empty
        // set gives "{}".
        if (text.size() > 1)
            text += ',';
        text += kNames[flag];
    }
    return text + '}';
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    struct ModifierFlag {
        Qt::KeyboardModifier modifier;
        TShiftFlag flag;
    };
    struct ButtonFlag {
        Qt::MouseButton button;
        TShiftFlag flag;
    };
    // The group switch has two rows so that AltGr reported this way gives the same set as
    // Ctrl+Alt.
    static constexpr ModifierFlag kModifiers[] = {
        {Qt::ShiftModifier, ssShift},      {Qt::AltModifier, ssAlt},         {Qt::ControlModifier, ssCtrl},
        {Qt::GroupSwitchModifier, ssCtrl}, {Qt::GroupSwitchModifier, ssAlt},
    };
    static constexpr ButtonFlag kButtons[] = {
        {Qt::LeftButton, ssLeft}, {Qt::RightButton, ssRight}, {Qt::MiddleButton, ssMiddle}};
    TShiftState shift;
    for (const ModifierFlag& entry : kModifiers) {
        if (modifiers.testFlag(entry.modifier))
            shift.Include(entry.flag);
    }
    for (const ButtonFlag& entry : kButtons) {
        if (buttons.testFlag(entry.button))
            shift.Include(entry.flag);
    }
    return shift;
}

TKeyDown KeyDownOf(const QKeyEvent& event)
{
    // The buttons are read at the time of the call, since a key event does not carry them.
    return KeyDownOf(event, QGuiApplication::mouseButtons(), PlatformScanCodes());
}

TKeyDown KeyDownOf(const QKeyEvent& event, Qt::MouseButtons buttons, ScanCodes scanCodes)
{
    TKeyDown down{VirtualKeyOf(event, scanCodes), ShiftStateOf(event.modifiers(), buttons)};
    // The modifier keys count themselves as held, as Windows reports them.
    switch (event.key()) {
    // The event's modifiers may lack the key being pressed. Including a flag that is already set
    // changes nothing.
    case Qt::Key_Shift:
        down.shift.Include(ssShift);
        break;
    case Qt::Key_Control:
        down.shift.Include(ssCtrl);
        break;
    case Qt::Key_Alt:
        down.shift.Include(ssAlt);
        break;
    case Qt::Key_AltGr:
        down.shift.Include(ssCtrl).Include(ssAlt);
        break;
    default:
        break;
    }
    return down;
}

std::string CharactersOf(const QKeyEvent& event)
{
    // This overload uses the default Latin-1 set; a caller on a UTF-8 channel has to pass the set
    // to the other one.
    return CharactersOf(event, PlatformScanCodes());
}

// The order of the tests matters: Alt alone is dropped first, keys without text are settled next,
// then Ctrl alone, and only what remains uses the event's text.
std::string CharactersOf(const QKeyEvent& event, ScanCodes scanCodes, CharacterSet set)
{
    const TShiftState shift = ShiftStateOf(event.modifiers(), {});
    const bool ctrl = shift.Contains(ssCtrl);
    const bool alt = shift.Contains(ssAlt);
    const int key = event.key();
    // Alt without Ctrl makes a menu accelerator, not a character.
    if (alt && !ctrl)
        return {};
    // Tested before the text is used, because Qt supplies text for some of these keys, such as
    // Escape.
    if (IsSpecialKey(key))
        return SpecialKeyCharacters(key, ctrl && !alt);
    if (ctrl && !alt) {
        // The virtual key is used so that Ctrl works on non-Latin layouts: Ctrl with the Russian
        // "Ф" key gives 'A' and so code 1.
        const std::uint16_t virtualKey = VirtualKeyOf(event, scanCodes);
        // The low five bits of a letter are its control code: 'C' is 0x43 and gives 3. Digits lie
        // outside the range and end with no character.
        if (virtualKey >= 'A' && virtualKey <= 'Z' && !event.modifiers().testFlag(Qt::KeypadModifier))
            return std::string(1, static_cast<char>(virtualKey & 0x1F));
        if (const auto code = ControlPunctuation(key))
            return std::string(1, *code);
        return {};
    }
    std::string bytes = EncodeText(event.text(), set);
    // With Ctrl+Alt only a character of the layout's third level counts, not a
    // control code derived from the key.
    if (ctrl && bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 32)
        return {};
    return bytes;
}

CharacterLevel CharacterLevelOf(const QKeyEvent& event, ScanCodes scanCodes, CharacterSet set)
{
    const TShiftState shift = ShiftStateOf(event.modifiers(), {});
    // Both flags are needed, which ShiftStateOf also sets for the group switch.
    if (!shift.Contains(ssCtrl) || !shift.Contains(ssAlt))
        return CharacterLevel::Key;
    const std::string characters = CharactersOf(event, scanCodes, set);
    if (characters.empty())
        return CharacterLevel::Key;
    const std::uint16_t virtualKey = VirtualKeyOf(event, scanCodes);
    for (char c : characters) {
        // A plain char may be signed, and a byte such as 0x80, the euro sign in code page 1252,
        // would then be negative and count as a control code below.
        const auto code = static_cast<unsigned char>(c);
        if (code < 32)
            return CharacterLevel::Key;
        // Virtual keys use capitals, so the "q" of Ctrl+Alt+Q must be raised to 'Q' before it can
        // match.
        const unsigned char upper =
            (code >= 'a' && code <= 'z') ? static_cast<unsigned char>(code - 'a' + 'A') : code;
        // Only digits and letters share their codes with virtual keys. Without this test a
        // backquote (0x60) would match VK_NUMPAD0, which has the same number.
        const bool ownCharacter = (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z');
        if (ownCharacter && upper == virtualKey)
            return CharacterLevel::Key;
    }
    // Reached when no byte was a control code or the key's own character: German AltGr+Q gives
    // "@", which differs from 'Q'.
    return CharacterLevel::AltGr;
}
