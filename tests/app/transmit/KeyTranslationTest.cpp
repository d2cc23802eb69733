/*
 * Checks how Qt key events are turned into a Windows virtual key with its shift state and into the
 * bytes to send. In the main table one event goes to both KeyDownOf() and CharactersOf(), so each
 * press is checked from both sides. Key positions count only where a row trusts its scan code as
 * an XKB keycode. Further tests cover when Ctrl and Alt together mean AltGr, how modifiers and
 * mouse buttons form a shift state, and the set type that holds it.
 */
#include "app/transmit/KeyTranslation.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;
constexpr auto kPad = Qt::KeypadModifier;
// Group switch stands for AltGr; the tables expect it as Alt and Ctrl together, the way Windows
// reports that key.
constexpr auto kAltGr = Qt::GroupSwitchModifier;

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode;
    // With Xkb the position can decide the virtual key: the digit row runs from 10 to 19, so 13 is
    // the 4 key and 19 the 0 key. Position 38 gives A for a Cyrillic letter, but a Latin Q there
    // stays Q, and the keypad goes by its own digit.
    ScanCodes scanCodes;
    // 0 where neither the key nor its position leads to a virtual key, as for "ä" without a scan
    // code.
    std::uint16_t virtualKey;
    TShiftState shift;
    // Bytes in code page 1252, not UTF-8: the euro sign is the single byte 0x80, and a character
    // the page lacks becomes 0x1A.
    std::string characters;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Ctrl with a letter gives the letter's low five bits, K (0x4B) becoming 0x0B even when Qt
// supplies no text; Ctrl with a digit gives nothing although Qt may supply "4". Ctrl+Enter gives a
// line feed instead of the carriage return. Alt suppresses the characters, but AltGr lets them
// through. Without trusted scan codes a symbol maps to its key on a US keyboard, "@" to 2 and "&"
// to 7.
const KeyCase kKeyCases[] = {
    {"letter", Qt::Key_A, kNone, "a", 0, ScanCodes::Ignore, 'A', {}, "a"},
    {"shifted letter", Qt::Key_A, kShift, "A", 0, ScanCodes::Ignore, 'A', {ssShift}, "A"},
    {"digit", Qt::Key_7, kNone, "7", 0, ScanCodes::Ignore, '7', {}, "7"},
    {"space", Qt::Key_Space, kNone, " ", 0, ScanCodes::Ignore, VK_SPACE, {}, " "},
    {"Ctrl+A", Qt::Key_A, kCtrl, "\x01", 0, ScanCodes::Ignore, 'A', {ssCtrl}, "\x01"},
    {"Ctrl+G", Qt::Key_G, kCtrl, "\x07", 0, ScanCodes::Ignore, 'G', {ssCtrl}, "\x07"},
    {"Ctrl+K", Qt::Key_K, kCtrl, "", 0, ScanCodes::Ignore, 'K', {ssCtrl}, "\x0B"},
    {"Shift+Ctrl+F", Qt::Key_F, kShift | kCtrl, "\x06", 0, ScanCodes::Ignore, 'F', {ssShift, ssCtrl}, "\x06"},
    {"Ctrl+V gives its control code", Qt::Key_V, kCtrl, "\x16", 0, ScanCodes::Ignore, 'V', {ssCtrl}, "\x16"},
    {"Ctrl+4", Qt::Key_4, kCtrl, "4", 0, ScanCodes::Ignore, '4', {ssCtrl}, ""},
    {"Ctrl+0", Qt::Key_0, kCtrl, "", 0, ScanCodes::Ignore, '0', {ssCtrl}, ""},
    {"Shift+Ctrl+4 as dollar",
     Qt::Key_Dollar,
     kShift | kCtrl,
     "$",
     0,
     ScanCodes::Ignore,
     '4',
     {ssShift, ssCtrl},
     ""},
    {"Ctrl+[", Qt::Key_BracketLeft, kCtrl, "", 0, ScanCodes::Ignore, 0xDB, {ssCtrl}, "\x1B"},
    {"Ctrl+Space", Qt::Key_Space, kCtrl, " ", 0, ScanCodes::Ignore, VK_SPACE, {ssCtrl}, " "},
    {"keypad 4", Qt::Key_4, kPad, "4", 0, ScanCodes::Ignore, VK_NUMPAD0 + 4, {}, "4"},
    {"keypad 0", Qt::Key_0, kPad, "0", 0, ScanCodes::Ignore, VK_NUMPAD0, {}, "0"},
    {"Ctrl+keypad 9", Qt::Key_9, kCtrl | kPad, "9", 0, ScanCodes::Ignore, VK_NUMPAD9, {ssCtrl}, ""},
    {"keypad home", Qt::Key_Home, kPad, "", 0, ScanCodes::Ignore, 0x24, {}, ""},
    {"keypad plus", Qt::Key_Plus, kPad, "+", 0, ScanCodes::Ignore, 0x6B, {}, "+"},
    {"Enter", Qt::Key_Return, kNone, "\r", 0, ScanCodes::Ignore, VK_RETURN, {}, "\r"},
    {"keypad Enter", Qt::Key_Enter, kPad, "\r", 0, ScanCodes::Ignore, VK_RETURN, {}, "\r"},
    {"Ctrl+Enter", Qt::Key_Return, kCtrl, "\r", 0, ScanCodes::Ignore, VK_RETURN, {ssCtrl}, "\n"},
    {"Backspace", Qt::Key_Backspace, kNone, "\b", 0, ScanCodes::Ignore, VK_BACK, {}, "\b"},
    {"Tab", Qt::Key_Tab, kNone, "\t", 0, ScanCodes::Ignore, VK_TAB, {}, "\t"},
    {"Shift+Tab", Qt::Key_Backtab, kShift, "", 0, ScanCodes::Ignore, VK_TAB, {ssShift}, "\t"},
    {"Escape", Qt::Key_Escape, kNone, "\x1B", 0, ScanCodes::Ignore, VK_ESCAPE, {}, "\x1B"},
    {"Delete", Qt::Key_Delete, kNone, "\x7F", 0, ScanCodes::Ignore, VK_DELETE, {}, ""},
    {"Shift+Insert", Qt::Key_Insert, kShift, "", 0, ScanCodes::Ignore, VK_INSERT, {ssShift}, ""},
    {"arrow", Qt::Key_Left, kNone, "", 0, ScanCodes::Ignore, 0x25, {}, ""},
    {"F5", Qt::Key_F5, kNone, "", 0, ScanCodes::Ignore, VK_F1 + 4, {}, ""},
    {"Shift alone", Qt::Key_Shift, kShift, "", 0, ScanCodes::Ignore, VK_SHIFT, {ssShift}, ""},
    {"Ctrl alone", Qt::Key_Control, kCtrl, "", 0, ScanCodes::Ignore, VK_CONTROL, {ssCtrl}, ""},
    {"AltGr alone", Qt::Key_AltGr, kNone, "", 0, ScanCodes::Ignore, VK_MENU, {ssAlt, ssCtrl}, ""},
    {"Alt+A", Qt::Key_A, kAlt, "a", 0, ScanCodes::Ignore, 'A', {ssAlt}, ""},
    {"Alt+Enter", Qt::Key_Return, kAlt, "\r", 0, ScanCodes::Ignore, VK_RETURN, {ssAlt}, ""},
    {"Ctrl+Alt+A", Qt::Key_A, kCtrl | kAlt, "", 0, ScanCodes::Ignore, 'A', {ssAlt, ssCtrl}, ""},
    {"Ctrl+Alt+A with control text",
     Qt::Key_A,
     kCtrl | kAlt,
     "\x01",
     0,
     ScanCodes::Ignore,
     'A',
     {ssAlt, ssCtrl},
     ""},
    {"AltGr+Q as at sign", Qt::Key_At, kAltGr, "@", 0, ScanCodes::Ignore, '2', {ssAlt, ssCtrl}, "@"},
    {"AltGr+E as euro", Qt::Key_E, kAltGr, Text("€"), 0, ScanCodes::Ignore, 'E', {ssAlt, ssCtrl}, "\x80"},
    {"AltGr giving a letter", Qt::Key_B, kAltGr, "b", 0, ScanCodes::Ignore, 'B', {ssAlt, ssCtrl}, "b"},
    {"Latin-1 letter", Qt::Key_Adiaeresis, kNone, Text("ä"), 0, ScanCodes::Ignore, 0, {}, "\xE4"},
    {"code page 1252 upper half", Qt::Key_unknown, kNone, Text("Ÿ"), 0, ScanCodes::Ignore, 0, {}, "\x9F"},
    {"outside code page 1252", Qt::Key_unknown, kNone, Text("ф"), 0, ScanCodes::Ignore, 0, {}, "\x1A"},
    {"outside the BMP", Qt::Key_unknown, kNone, Text("😀"), 0, ScanCodes::Ignore, 0, {}, "\x1A"},
    {"two characters", Qt::Key_unknown, kNone, "ab", 0, ScanCodes::Ignore, 0, {}, "ab"},
    {"no text", Qt::Key_A, kNone, "", 0, ScanCodes::Ignore, 'A', {}, ""},
    // Positions read from XKB keycodes.
    {"AZERTY digit row unshifted", Qt::Key_Ampersand, kNone, "&", 10, ScanCodes::Xkb, '1', {}, "&"},
    {"AZERTY Ctrl+digit row", Qt::Key_Eacute, kCtrl, "", 11, ScanCodes::Xkb, '2', {ssCtrl}, ""},
    {"digit row zero", Qt::Key_Agrave, kCtrl, "", 19, ScanCodes::Xkb, '0', {ssCtrl}, ""},
    {"US Shift+4", Qt::Key_Dollar, kShift | kCtrl, "$", 13, ScanCodes::Xkb, '4', {ssShift, ssCtrl}, ""},
    {"Cyrillic letter on the A key", 0x0424, kNone, Text("ф"), 38, ScanCodes::Xkb, 'A', {}, "\x1A"},
    {"Ctrl+Cyrillic letter on the D key", 0x0412, kCtrl, "", 40, ScanCodes::Xkb, 'D', {ssCtrl}, "\x04"},
    {"Latin letter keeps its layout", Qt::Key_Q, kCtrl, "", 38, ScanCodes::Xkb, 'Q', {ssCtrl}, "\x11"},
    {"keypad ignores positions", Qt::Key_1, kPad, "1", 87, ScanCodes::Xkb, VK_NUMPAD0 + 1, {}, "1"},
    {"scan codes not trusted", Qt::Key_Ampersand, kNone, "&", 10, ScanCodes::Ignore, '7', {}, "&"},
};

class KeyTranslationTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, ReportsKeyDownAndCharacters)
{
    const KeyCase& c = GetParam();
    // The two zeros are the native virtual key and native modifiers, so the result can come only
    // from the Qt key, modifiers, text and scan code.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);

    const TKeyDown down = KeyDownOf(event, Qt::NoButton, c.scanCodes);
    EXPECT_EQ(down.virtualKey, c.virtualKey);
    EXPECT_EQ(down.shift, c.shift) << ToString(down.shift) << " expected " << ToString(c.shift);
    EXPECT_EQ(CharactersOf(event, c.scanCodes), c.characters);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslationTest, ::testing::ValuesIn(kKeyCases));

struct LevelCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode;
    // AltGr when the modifiers served to produce the character, Key when they are held down
    // together with an ordinary key.
    CharacterLevel level;
};

TEST(CharacterLevelOfTest, TellsAltGrCharactersFromCtrlAltWithAKey)
{
    // Ctrl+Alt counts as AltGr for "@" and "{", but not for a digit or letter that matches the
    // key, a control code, empty text or a character outside code page 1252. Ctrl without Alt does
    // not count, even with "@" as the text.
    const LevelCase cases[] = {
        {"Ctrl+Alt at sign on the Q key", Qt::Key_At, kCtrl | kAlt, "@", 24, CharacterLevel::AltGr},
        {"group switch euro", 0x20AC, kAltGr, Text("€"), 26, CharacterLevel::AltGr},
        {"Ctrl+Alt brace on the 7 key", Qt::Key_BraceLeft, kCtrl | kAlt, "{", 16, CharacterLevel::AltGr},
        {"Ctrl+Alt with its digit", Qt::Key_4, kCtrl | kAlt, "4", 13, CharacterLevel::Key},
        {"Ctrl+Alt with its letter", Qt::Key_Q, kCtrl | kAlt, "q", 24, CharacterLevel::Key},
        {"Ctrl+Alt with a control code", Qt::Key_A, kCtrl | kAlt, "\x01", 38, CharacterLevel::Key},
        {"Ctrl+Alt outside code page 1252", 0x0444, kCtrl | kAlt, Text("ф"), 38, CharacterLevel::Key},
        {"Ctrl+Alt without text", Qt::Key_Delete, kCtrl | kAlt, "", 119, CharacterLevel::Key},
        {"Ctrl alone", Qt::Key_At, kCtrl, "@", 24, CharacterLevel::Key},
        {"no modifier", Qt::Key_At, kNone, "@", 24, CharacterLevel::Key},
    };
    for (const LevelCase& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, c.text);
        // Each row carries a scan code, yet the level has to come out the same whether it is
        // trusted or not.
        for (ScanCodes scanCodes : {ScanCodes::Xkb, ScanCodes::Ignore})
            EXPECT_EQ(CharacterLevelOf(event, scanCodes), c.level) << c.name;
    }
}

struct ShiftCase {
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
    TShiftState shift;
};

TEST(ShiftStateOfTest, MapsModifiersAndMouseButtons)
{
    // A group switch sets both ssCtrl and ssAlt. The keypad and Meta flags have no counterpart in
    // the set and must leave it empty.
    const ShiftCase cases[] = {
        {kNone, Qt::NoButton, {}},
        {kCtrl, Qt::NoButton, {ssCtrl}},
        {kCtrl | kShift | kAlt, Qt::NoButton, {ssShift, ssAlt, ssCtrl}},
        {kCtrl, Qt::LeftButton, {ssCtrl, ssLeft}},
        {kNone, Qt::RightButton | Qt::MiddleButton, {ssRight, ssMiddle}},
        {kAltGr, Qt::NoButton, {ssCtrl, ssAlt}},
        {kPad | Qt::MetaModifier, Qt::NoButton, {}},
    };
    for (const ShiftCase& c : cases) {
        const TShiftState shift = ShiftStateOf(c.modifiers, c.buttons);
        EXPECT_EQ(shift, c.shift) << ToString(shift) << " expected " << ToString(c.shift);
    }
}

TEST(ShiftStateOfTest, MouseButtonHeldDuringKeyDown)
{
    // A key event carries no mouse buttons, so the held button has to be passed in beside it.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_4, kCtrl, "4");
    EXPECT_EQ(KeyDownOf(event, Qt::LeftButton, ScanCodes::Ignore).shift, (TShiftState{ssCtrl, ssLeft}));
}

TEST(TShiftStateTest, SetOperations)
{
    TShiftState shift;
    EXPECT_TRUE(shift.Empty());
    // Calls can be chained, and adding a member that is already there changes nothing.
    shift.Include(ssCtrl).Include(ssCtrl);
    EXPECT_TRUE(shift.Contains(ssCtrl));
    EXPECT_FALSE(shift.Contains(ssShift));
    EXPECT_EQ(shift, TShiftState{ssCtrl});
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the comma
    // inside the braces.
    EXPECT_NE(shift, (TShiftState{ssCtrl, ssDouble}));
    // The text follows a fixed order, not the order of insertion: ssDouble is given first and
    // printed last.
    EXPECT_EQ(ToString(TShiftState{ssDouble, ssShift}), "{Shift,Double}");
}

} // namespace
