/*
 * Feeds key-downs and characters to a TransmitInput and compares everything it then does, in
 * order, with an expected log. A Recorder owns the input under test and turns its type action, its
 * break action and the global beep hook into text entries of one log, so a wrong order fails just
 * as a wrong byte does. The first tables call the handlers directly. The later ones build Qt key
 * events and pass each to TransmitKeyDown and then TransmitKeyPress, first in the default
 * character set, then in UTF-8, then with X11 native codes. Hex digits entered with Ctrl are the
 * state that lasts between keys, so many cases check what completes, keeps or abandons a pending
 * digit.
 */
#include "app/transmit/TransmitInput.h"

#include "platform/gui/Beep.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// "type 41", "type 0D 0A": the bytes of one call of the type action.
std::string Typed(std::span<const std::uint8_t> bytes)
{
    std::string entry = "type";
    for (std::uint8_t b : bytes) {
        // Holds a space, two hex digits and the terminator; a byte never needs more than two
        // digits.
        char text[4];
        std::snprintf(text, sizeof text, " %02X", b);
        entry += text;
    }
    return entry;
}

// Records every action and beep of one TransmitInput in call order.
class Recorder {
public:
    // Installs the beep hook while previousBeep_, the last member, is being initialised, so log
    // already exists when a beep can arrive. The hook is global: recorders that overlap must end
    // in reverse order, or the wrong hook is put back.
    Recorder()
        : previousBeep_(SetBeepHook([this] { log.push_back("beep"); }))
    {
    }
    ~Recorder() { SetBeepHook(previousBeep_); }
    // The actions and the hook hold this, so a copy would write into the log of the original and
    // restore the hook a second time.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The entry is logged before onType runs, so it stands in the log even if onType throws, and
    // comes ahead of entries that nested keys add. The input is built before log, which works
    // because the actions only touch log when they are called later.
    TransmitInput input{[this](std::span<const std::uint8_t> bytes) {
                            log.push_back(Typed(bytes));
                            if (onType)
                                onType();
                        },
                        [this] { log.push_back("break"); }};
    Log log;
    // Empty unless a test sets it; it runs inside the type action, to throw or to handle further
    // keys there.
    std::function<void()> onType;

private:
    std::function<void()> previousBeep_;
};

// Log of one byte typed in a call of its own: Accepted(65) is {"type 41"}.
Log Accepted(std::uint8_t b)
{
    return {Typed({&b, 1})};
}

// Joins partial logs in the order given, which is the order the events must happen in.
Log Concat(std::initializer_list<Log> parts)
{
    Log all;
    for (const Log& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// This and kEnter must stay above the case tables: the tables copy them while they are
// initialised, and within one source file that happens in order of definition.
const Log kBeep = {"beep"};
// CR and LF in a single call of the type action; two calls would log two entries and fail the
// comparison.
const Log kEnter = {"type 0D 0A"};

// One handler call: a key-down (virtual key and shift state) or a character.
struct Step {
    // Selects the fields that count: virtualKey and shift for Down, ch and level for Press.
    enum Kind { Down, Press } kind;
    std::uint16_t virtualKey = 0;
    TShiftState shift;
    char ch = 0;
    CharacterLevel level = CharacterLevel::Key;
};

// Letters are given in upper case, as virtual-key codes are; a lower-case letter would name a
// different key.
Step Down(std::uint16_t virtualKey, TShiftState shift = {})
{
    return {Step::Down, virtualKey, shift, 0};
}

// Takes unsigned char so that cases can write 0x80 or 0xFF directly; the cast gives the plain char
// that KeyPress works on.
Step Press(unsigned char ch)
{
    return {Step::Press, 0, {}, static_cast<char>(ch)};
}

// A character of the layout's AltGr level.
Step PressAltGr(unsigned char ch)
{
    return {Step::Press, 0, {}, static_cast<char>(ch), CharacterLevel::AltGr};
}

// Plays the steps in order on one input, so each step meets the shift state and pending digit its
// predecessors left. It is also used from inside the type action to play nested keys.
void RunSteps(TransmitInput& input, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (step.kind == Step::Down) {
            input.KeyDown(step.virtualKey, step.shift);
            continue;
        }
        // KeyPress takes the character by reference and sets it to 0, so it gets a copy and the
        // step in the table stays unchanged.
        char ch = step.ch;
        input.KeyPress(ch, step.level);
        // Holds for characters that beep or are ignored as well as for typed ones.
        EXPECT_EQ(ch, 0) << "the character must be consumed";
    }
}

const TShiftState kCtrl{ssCtrl};

// An empty log means that the steps must neither type, beep nor break. A pending digit leaves no
// trace in the log, so pendingAfter states separately whether one is still waiting after the last
// step.
struct HandlerCase {
    const char* name;
    std::vector<Step> steps;
    Log log;
    bool pendingAfter;
};

// GoogleTest finds this by argument type and prints the case name on a failure instead of the raw
// bytes of the struct.
void PrintTo(const HandlerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first hex key gives the high digit and the second the low one: Ctrl+4 then Ctrl+1 types
// 0x41, which is 65, on the second key-down. The Press after a Ctrl+letter is the control
// character of that same key, such as 6 for Ctrl+F, and for a hex letter it must stay silent.
// Typing an ordinary character while a digit waits beeps once, drops the digit and still types the
// character. Enter, Backspace, Pause and Ctrl with a key that is no hex digit leave the digit
// waiting.
const HandlerCase kHandlerCases[] = {
    {"printable character", {Down('A'), Press('a')}, Accepted('a'), false},
    {"space, DEL and the upper half are printable",
     {Press(' '), Press(127), Press(0x80), Press(0xFF)},
     Concat({Accepted(' '), Accepted(127), Accepted(0x80), Accepted(0xFF)}),
     false},
    {"Ctrl+4 Ctrl+1 sends 65 once", {Down('4', kCtrl), Down('1', kCtrl)}, Accepted(65), false},
    {"Ctrl+F Ctrl+F sends 255", {Down('F', kCtrl), Press(6), Down('F', kCtrl), Press(6)}, Accepted(255), false},
    {"Ctrl+0 Ctrl+D sends CR", {Down('0', kCtrl), Down('D', kCtrl), Press(4)}, Accepted(13), false},
    {"first digit alone is pending", {Down(VK_CONTROL, kCtrl), Down('9', kCtrl)}, {}, true},
    {"two bytes in a row",
     {Down('1', kCtrl), Down('B', kCtrl), Press(2), Down('0', kCtrl), Down('0', kCtrl)},
     Concat({Accepted(0x1B), Accepted(0x00)}),
     false},
    {"Ctrl+A then b abandons the entry",
     {Down('A', kCtrl), Press(1), Down('B'), Press('b')},
     Concat({kBeep, Accepted('b')}),
     false},
    {"Ctrl+G is silent", {Down('G', kCtrl), Press(7)}, {}, false},
    {"Ctrl+I is silent", {Down('I', kCtrl), Press(9)}, {}, false},
    {"Ctrl+J beeps", {Down('J', kCtrl), Press(10)}, kBeep, false},
    {"Ctrl+K beeps", {Down('K', kCtrl), Press(11)}, kBeep, false},
    {"Shift+Ctrl+4 is not a hex entry", {Down('4', {ssShift, ssCtrl}), Down('1', {ssShift, ssCtrl})}, {}, false},
    {"Shift+Ctrl+A is silent", {Down('A', {ssShift, ssCtrl}), Press(1)}, {}, false},
    {"keypad digits with Ctrl are not hex keys",
     {Down(VK_NUMPAD0 + 4, kCtrl), Down(VK_NUMPAD0 + 1, kCtrl)},
     {},
     false},
    {"keys beyond F are not hex keys", {Down('G', kCtrl), Down('Z', kCtrl), Down(VK_F1, kCtrl)}, {}, false},
    {"Ctrl with a mouse button is not a hex entry",
     {Down('4', {ssCtrl, ssLeft}), Down('1', {ssCtrl, ssLeft})},
     {},
     false},
    {"Ctrl+Alt is not a hex entry", {Down('4', {ssCtrl, ssAlt}), Down('1', {ssCtrl, ssAlt})}, {}, false},
    {"Ctrl+Alt character beeps", {Down('Q', {ssCtrl, ssAlt}), Press('@')}, kBeep, false},
    {"Ctrl+Alt hex letters are silent in either case",
     {Down('A', {ssCtrl, ssAlt}), Press('a'), Press('F'), Press('f')},
     {},
     false},
    {"Ctrl+Alt letter beyond F beeps", {Down('G', {ssCtrl, ssAlt}), Press('g')}, kBeep, false},
    {"Ctrl+Alt upper half beeps", {Down(0, {ssCtrl, ssAlt}), Press(0x80)}, kBeep, false},
    {"AltGr characters are typed",
     {Down('Q', {ssCtrl, ssAlt}), PressAltGr('@'), Down('E', {ssCtrl, ssAlt}), PressAltGr(0x80)},
     Concat({Accepted('@'), Accepted(0x80)}),
     false},
    {"AltGr character abandons a pending entry",
     {Down('4', kCtrl), Down('Q', {ssCtrl, ssAlt}), PressAltGr('@'), Down('1', kCtrl)},
     Concat({kBeep, Accepted('@')}),
     true},
    {"Backspace beeps", {Down(VK_BACK), Press(8)}, kBeep, false},
    {"Tab beeps", {Down(VK_TAB), Press(9)}, kBeep, false},
    {"Escape beeps", {Down(VK_ESCAPE), Press(27)}, kBeep, false},
    {"other control characters beep",
     {Press(0), Press(10), Press(26), Press(31)},
     Concat({kBeep, kBeep, kBeep, kBeep}),
     false},
    {"Enter types CR LF as one unit", {Down(VK_RETURN), Press(13)}, kEnter, false},
    {"pending digit survives Enter, Backspace and Ctrl+G",
     {Down('4', kCtrl), Down(VK_RETURN), Press(13), Down(VK_BACK), Press(8), Down('G', kCtrl), Press(7),
      Down('1', kCtrl)},
     Concat({kEnter, kBeep, Accepted(0x41)}),
     false},
    {"pending digit survives Ctrl with another key",
     {Down('4', kCtrl), Down('K', kCtrl), Press(11), Down(VK_NUMPAD0, kCtrl), Down('2', kCtrl)},
     Concat({kBeep, Accepted(0x42)}),
     false},
    {"pending digit survives Shift+Ctrl digit",
     {Down('4', kCtrl), Down('5', {ssShift, ssCtrl}), Down('3', kCtrl)},
     Accepted(0x43),
     false},
    {"abandoned entry starts afresh",
     {Down('4', kCtrl), Down('X', {ssShift}), Press('X'), Down('1', kCtrl)},
     Concat({kBeep, Accepted('X')}),
     true},
    {"no beep without a pending entry", {Down('4'), Press('4')}, Accepted('4'), false},
    {"Pause sends a break and nothing else", {Down(VK_PAUSE)}, {"break"}, false},
    {"Pause with Ctrl or Shift sends a break too",
     {Down(VK_PAUSE, kCtrl), Down(VK_PAUSE, {ssShift})},
     {"break", "break"},
     false},
    {"pending digit survives a break",
     {Down('4', kCtrl), Down(VK_PAUSE), Down('1', kCtrl)},
     Concat({{"break"}, Accepted(0x41)}),
     false},
    {"key press follows the last key-down's shift state",
     {Down('A', kCtrl), Down(VK_SHIFT, {ssShift}), Press('z')},
     Concat({kBeep, Accepted('z')}),
     false},
};

class TransmitInputHandlerTest : public ::testing::TestWithParam<HandlerCase> {};

// Each case gets a fresh recorder, so no digit or shift state carries over from the case before.
TEST_P(TransmitInputHandlerTest, TypesAndBeeps)
{
    const HandlerCase& c = GetParam();
    Recorder recorder;
    RunSteps(recorder.input, c.steps);
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_EQ(recorder.input.HexPending(), c.pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(Keys, TransmitInputHandlerTest, ::testing::ValuesIn(kHandlerCases));

TEST(TransmitInputTest, KeepsLastShiftStateAndPendingDigit)
{
    Recorder recorder;
    // 'c' is 0x63, which as a virtual key is VK_NUMPAD3, and keypad keys begin no hex entry.
    recorder.input.KeyDown('c', kCtrl);
    EXPECT_FALSE(recorder.input.HexPending()) << "virtual-key codes of letters are upper case";
    recorder.input.KeyDown('C', kCtrl);
    EXPECT_TRUE(recorder.input.HexPending());
    // The pending digit is reported as the key's character 'C', not as its value 12.
    EXPECT_EQ(recorder.input.PendingHexDigit(), 'C');
    // A modifier's own key-down replaces the remembered shift state but does not disturb the
    // pending digit.
    recorder.input.KeyDown(VK_SHIFT, {ssShift, ssCtrl});
    EXPECT_EQ(recorder.input.LastShiftState(), (TShiftState{ssShift, ssCtrl}));
    EXPECT_TRUE(recorder.input.HexPending());
}

// The pending digit has to be dropped before the type action runs. Were it dropped afterwards, the
// exception would skip that step and the next Ctrl+digit would complete an entry already sent.
TEST(TransmitInputTest, FailedTypeLeavesNothingPending)
{
    Recorder recorder;
    recorder.onType = [] { throw std::runtime_error("port gone"); };
    recorder.input.KeyDown('4', kCtrl);
    EXPECT_THROW(recorder.input.KeyDown('1', kCtrl), std::runtime_error);
    // The byte is in the log although the action failed, because the recorder logs before it
    // throws.
    EXPECT_EQ(recorder.log, Accepted(0x41));
    EXPECT_FALSE(recorder.input.HexPending());

    // onType still throws; only the log is emptied, so that the second half is judged alone.
    recorder.log.clear();
    recorder.input.KeyDown('X', {});
    char ch = 'x';
    EXPECT_THROW(recorder.input.KeyPress(ch), std::runtime_error);
    // The character counts as consumed even when typing it throws.
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(recorder.log, Accepted('x')) << "no beep: nothing was pending";
}

// Unlike an ordinary character, Enter does not abandon a hex entry, so a failure while typing it
// must leave the waiting '4' as it was.
TEST(TransmitInputTest, FailedTypeOfEnterLeavesAPendingDigitPending)
{
    Recorder recorder;
    recorder.onType = [] { throw std::runtime_error("port gone"); };
    recorder.input.KeyDown('4', kCtrl);
    recorder.input.KeyDown(VK_RETURN, {});
    char ch = '\r';
    EXPECT_THROW(recorder.input.KeyPress(ch), std::runtime_error);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(recorder.log, kEnter);
    EXPECT_TRUE(recorder.input.HexPending());
    EXPECT_EQ(recorder.input.PendingHexDigit(), '4');
}

// Keys handled from inside the type action (a nested event loop) must see the
// state the key being typed left.
struct NestedCase {
    // The steps in duringFirstSend run inside the first call of the type action; log lists the
    // entries of outer and nested keys in the order their calls began.
    const char* name;
    std::vector<Step> steps;
    std::vector<Step> duringFirstSend;
    Log log;
};

TEST(TransmitInputTest, KeysHandledDuringATypeSeeTheStateLeftBefore)
{
    // In the first case the nested Ctrl+4 must find nothing pending: with the outer 4 still there
    // it would complete 0x44 instead of starting 0x42. In the third, the nested x leaves no Ctrl
    // in the shift state, yet the control character 1 of the outer Ctrl+A must still be swallowed
    // without a beep. In the fourth, the 2 begun during Enter must survive the return from the
    // action, so that Ctrl+3 completes 0x23.
    const NestedCase cases[] = {
        {"completed entry",
         {Down('4', kCtrl), Down('1', kCtrl)},
         {Down('4', kCtrl), Down('2', kCtrl)},
         Concat({Accepted(0x41), Accepted(0x42)})},
        {"abandoned entry beeps once",
         {Down('7', kCtrl), Down('X', {ssShift}), Press('X')},
         {Down('Y', {ssShift}), Press('Y')},
         Concat({kBeep, Accepted('X'), Accepted('Y')})},
        {"character of the completing key after keys typed during its send",
         {Down('4', kCtrl), Down('A', kCtrl), Press(1)},
         {Down('X'), Press('x')},
         Concat({Accepted(0x4A), Accepted('x')})},
        {"entry begun during Enter",
         {Down(VK_RETURN), Press(13), Down('3', kCtrl)},
         {Down('2', kCtrl)},
         Concat({kEnter, Accepted(0x23)})},
    };
    for (const NestedCase& c : cases) {
        Recorder recorder;
        bool nested = false;
        recorder.onType = [&] {
            // The flag is set before the nested steps run; those steps type as well, and would
            // otherwise start themselves again without end.
            if (!std::exchange(nested, true))
                RunSteps(recorder.input, c.duringFirstSend);
        };
        RunSteps(recorder.input, c.steps);
        EXPECT_EQ(recorder.log, c.log) << c.name;
        EXPECT_FALSE(recorder.input.HexPending()) << c.name;
    }
}

// The same rules reached through Qt key events.
struct QtKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Shared by the tables for the default character set and for UTF-8; only the expected logs differ.
struct EventCase {
    const char* name;
    std::vector<QtKey> keys;
    Log log;
};

void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr auto kQtCtrl = Qt::ControlModifier;
constexpr auto kQtShift = Qt::ShiftModifier;

// The text is what the event carries, so Ctrl+D brings "\x04" while a digit with Ctrl may bring
// "4" or nothing, and both forms must work. Shift+Ctrl+4 arrives as the dollar key and starts no
// entry. Delete carries "\x7F" but must type nothing, although the handler itself types a
// character 127. Characters go out as their code page 1252 byte, ä as E4 and € as 80; ф has none
// and beeps.
const EventCase kEventCases[] = {
    {"typed text", {{Qt::Key_H, {}, "h"}, {Qt::Key_I, kQtShift, "I"}}, Concat({Accepted('h'), Accepted('I')})},
    {"Ctrl+4 Ctrl+1",
     {{Qt::Key_Control, kQtCtrl, ""}, {Qt::Key_4, kQtCtrl, "4"}, {Qt::Key_1, kQtCtrl, "1"}},
     Accepted(65)},
    {"Ctrl+0 Ctrl+D", {{Qt::Key_0, kQtCtrl, ""}, {Qt::Key_D, kQtCtrl, "\x04"}}, Accepted(13)},
    {"Ctrl+A then b", {{Qt::Key_A, kQtCtrl, "\x01"}, {Qt::Key_B, {}, "b"}}, Concat({kBeep, Accepted('b')})},
    {"Ctrl+G", {{Qt::Key_G, kQtCtrl, "\x07"}}, {}},
    {"Ctrl+K", {{Qt::Key_K, kQtCtrl, "\x0B"}}, kBeep},
    {"Ctrl+V", {{Qt::Key_V, kQtCtrl, "\x16"}}, kBeep},
    {"Shift+Ctrl+4 Shift+Ctrl+1",
     {{Qt::Key_Dollar, kQtShift | kQtCtrl, "$"}, {Qt::Key_Exclam, kQtShift | kQtCtrl, "!"}},
     {}},
    {"keypad Ctrl+4 Ctrl+1",
     {{Qt::Key_4, kQtCtrl | Qt::KeypadModifier, "4"}, {Qt::Key_1, kQtCtrl | Qt::KeypadModifier, "1"}},
     {}},
    {"keypad digit without Ctrl", {{Qt::Key_4, Qt::KeypadModifier, "4"}}, Accepted('4')},
    {"AltGr at sign", {{Qt::Key_At, Qt::GroupSwitchModifier, "@"}}, Accepted('@')},
    {"AltGr hex letter", {{Qt::Key_B, Qt::GroupSwitchModifier, "b"}}, {}},
    {"Alt+x types nothing", {{Qt::Key_X, Qt::AltModifier, "x"}}, {}},
    {"Backspace Tab Escape",
     {{Qt::Key_Backspace, {}, "\b"}, {Qt::Key_Tab, {}, "\t"}, {Qt::Key_Escape, {}, "\x1B"}},
     Concat({kBeep, kBeep, kBeep})},
    {"Enter", {{Qt::Key_Return, {}, "\r"}}, kEnter},
    {"keypad Enter", {{Qt::Key_Enter, Qt::KeypadModifier, "\r"}}, kEnter},
    {"Delete, Shift+Insert and arrows do nothing",
     {{Qt::Key_Delete, {}, "\x7F"}, {Qt::Key_Insert, kQtShift, ""}, {Qt::Key_Left, {}, ""}},
     {}},
    {"code page 1252 characters",
     {{Qt::Key_Adiaeresis, {}, QString::fromUtf8("ä")},
      {Qt::Key_E, Qt::GroupSwitchModifier, QString::fromUtf8("€")}},
     Concat({Accepted(0xE4), Accepted(0x80)})},
    {"character outside code page 1252 beeps", {{0x0444, {}, QString::fromUtf8("ф")}}, kBeep},
};

class TransmitInputEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(TransmitInputEventTest, TranslatesAndHandles)
{
    const EventCase& c = GetParam();
    Recorder recorder;
    for (const QtKey& key : c.keys) {
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
        // One Qt key press stands for both a key-down and a character. The key-down must go first,
        // since the character is judged by the shift state and pending digit it leaves.
        TransmitKeyDown(recorder.input, event);
        TransmitKeyPress(recorder.input, event);
    }
    EXPECT_EQ(recorder.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Events, TransmitInputEventTest, ::testing::ValuesIn(kEventCases));

// The same keys when the channel's character set is UTF-8: a character beyond
// ASCII is typed as its UTF-8 bytes, in one unit.
const EventCase kUtf8EventCases[] = {
    {"degree sign", {{Qt::Key_degree, {}, QString::fromUtf8("°")}}, {"type C2 B0"}},
    {"character outside code page 1252", {{0x0444, {}, QString::fromUtf8("ф")}}, {"type D1 84"}},
    {"beyond the basic plane", {{Qt::Key_unknown, {}, QString::fromUtf8("😀")}}, {"type F0 9F 98 80"}},
    {"code page 1252 letter", {{Qt::Key_Adiaeresis, {}, QString::fromUtf8("ä")}}, {"type C3 A4"}},
    {"ASCII stays one byte", {{Qt::Key_A, {}, "a"}, {Qt::Key_Return, {}, "\r"}}, Concat({Accepted('a'), kEnter})},
    {"AltGr euro sign", {{Qt::Key_E, Qt::GroupSwitchModifier, QString::fromUtf8("€")}}, {"type E2 82 AC"}},
    {"abandons a pending hex digit once",
     {{Qt::Key_4, kQtCtrl, ""}, {Qt::Key_degree, {}, QString::fromUtf8("°")}},
     Concat({kBeep, {"type C2 B0"}})},
    {"control characters still beep", {{Qt::Key_Escape, {}, "\x1B"}}, kBeep},
};

class TransmitInputUtf8EventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(TransmitInputUtf8EventTest, TypesUtf8Bytes)
{
    const EventCase& c = GetParam();
    Recorder recorder;
    // Set before the first key, because it decides how each character is turned into bytes: ф,
    // which beeps in the default set, is typed here as D1 84.
    recorder.input.SetCharset(CharacterSet::Utf8);
    for (const QtKey& key : c.keys) {
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
        TransmitKeyDown(recorder.input, event);
        TransmitKeyPress(recorder.input, event);
    }
    EXPECT_EQ(recorder.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Events, TransmitInputUtf8EventTest, ::testing::ValuesIn(kUtf8EventCases));

// A UTF-8 character typed with Ctrl held (not on the AltGr level) is
// rejected whole: one beep, nothing typed.
TEST(TransmitInputUtf8, CtrlRejectsTheWholeCharacter)
{
    Recorder recorder;
    recorder.input.SetCharset(CharacterSet::Utf8);
    recorder.input.KeyDown('X', {ssCtrl});
    recorder.input.KeyPressEncoded("\xC2\xB0");
    EXPECT_EQ(recorder.log, kBeep);
    // The last key-down still had Ctrl, so it is the AltGr level alone that lets the same
    // character through.
    recorder.input.KeyPressEncoded("\xC2\xB0", CharacterLevel::AltGr);
    EXPECT_EQ(recorder.log, Concat({kBeep, {"type C2 B0"}}));
}

// Key events as X11 delivers them on German and French layouts, where AltGr
// is reported as Ctrl+Alt with the layout's character in the text: the XKB
// keycode, the keysym and the X modifier state (Control 0x04, Mod1 0x08,
// Mod5 0x80 for the AltGr level) come along.
struct NativeKey {
    // Carries the native codes besides Qt's own key, because the same Qt modifiers can mean either
    // AltGr or a real Ctrl+Alt.
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint32 keysym;
    quint32 state;
    QString text;
};

struct LayoutCase {
    const char* name;
    std::vector<NativeKey> keys;
    Log log;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr auto kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr quint32 kXControl = 0x04;
// Control 0x04 and Mod1 0x08 together.
constexpr quint32 kXCtrlAlt = 0x0C;
constexpr quint32 kXLevelThree = 0x80;

// Uses the first UTF-16 unit as the keysym, which is right for the characters in the table: '@' is
// 0x40 and the euro sign 0x20AC in both. The text must not be empty.
NativeKey AltGr(int key, quint32 scanCode, const char* utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return {key, kCtrlAlt, scanCode, text.at(0).unicode(), kXCtrlAlt, text};
}

// The keysym is left at 0, so the hex cases have to work from the key, its keycode and its text.
NativeKey CtrlKey(int key, quint32 scanCode, const char* text)
{
    return {key, Qt::ControlModifier, scanCode, 0, kXControl, QString::fromLatin1(text)};
}

// One entry for each byte, as for separate keys; the bytes are already in code page 1252, such as
// \x80 for the euro sign.
Log AcceptedAll(const std::string& bytes)
{
    Log log;
    for (char c : bytes)
        log = Concat({log, Accepted(static_cast<std::uint8_t>(c))});
    return log;
}

// AltGr and Ctrl+Alt come with the same modifiers, and the character decides: on keycode 13 the
// French '{' is typed, while a plain '4' beeps. Hex digits go by position: on the French row
// keycodes 13 and 10 carry the apostrophe and the ampersand, yet with Ctrl they count as 4 and 1
// and type 0x41. Of a, f and g with Ctrl+Alt only g beeps, since hex letters stay silent.
const LayoutCase kLayoutCases[] = {
    {"German AltGr characters",
     {AltGr(Qt::Key_At, 24, "@"), AltGr(Qt::Key_Backslash, 20, "\\"), AltGr(Qt::Key_BraceLeft, 16, "{"),
      AltGr(Qt::Key_BracketLeft, 17, "["), AltGr(Qt::Key_BracketRight, 18, "]"),
      AltGr(Qt::Key_BraceRight, 19, "}"), AltGr(Qt::Key_Bar, 94, "|"), AltGr(Qt::Key_AsciiTilde, 35, "~")},
     AcceptedAll("@\\{[]}|~")},
    {"German AltGr euro, superscripts and micro",
     {AltGr(0x20AC, 26, "€"), AltGr(Qt::Key_twosuperior, 11, "²"), AltGr(Qt::Key_threesuperior, 12, "³"),
      AltGr(Qt::Key_mu, 58, "µ")},
     AcceptedAll("\x80\xB2\xB3\xB5")},
    {"French AltGr characters on the digit row",
     {AltGr(Qt::Key_AsciiTilde, 11, "~"), AltGr(Qt::Key_NumberSign, 12, "#"), AltGr(Qt::Key_BraceLeft, 13, "{"),
      AltGr(Qt::Key_BracketLeft, 14, "["), AltGr(Qt::Key_Bar, 15, "|"), AltGr(Qt::Key_QuoteLeft, 16, "`"),
      AltGr(Qt::Key_Backslash, 17, "\\"), AltGr(Qt::Key_AsciiCircum, 18, "^"), AltGr(Qt::Key_At, 19, "@"),
      AltGr(Qt::Key_BracketRight, 20, "]"), AltGr(Qt::Key_BraceRight, 21, "}")},
     AcceptedAll("~#{[|`\\^@]}")},
    {"French AltGr euro and currency sign",
     {AltGr(0x20AC, 26, "€"), AltGr(Qt::Key_currency, 35, "¤")},
     AcceptedAll("\x80\xA4")},
    {"AltGr key itself types nothing", {{Qt::Key_AltGr, kCtrlAlt, 108, 0xFE03, kXCtrlAlt, ""}}, {}},
    {"AltGr as Qt reports it without Ctrl+Alt",
     {{Qt::Key_At, Qt::NoModifier, 24, '@', kXLevelThree, "@"}},
     Accepted('@')},
    {"AltGr character abandons a pending hex entry",
     {CtrlKey(Qt::Key_4, 13, "4"), AltGr(Qt::Key_At, 24, "@"), CtrlKey(Qt::Key_4, 13, "4"),
      CtrlKey(Qt::Key_1, 10, "1")},
     Concat({kBeep, Accepted('@'), Accepted(0x41)})},
    {"Ctrl hex entry on the German digit row",
     {CtrlKey(Qt::Key_4, 13, "4"), CtrlKey(Qt::Key_1, 10, "1")},
     Accepted(0x41)},
    {"Ctrl hex entry on the French digit row by position",
     {CtrlKey(Qt::Key_Apostrophe, 13, "'"), CtrlKey(Qt::Key_Ampersand, 10, "&")},
     Accepted(0x41)},
    {"Ctrl+Alt with a digit is no hex entry and beeps",
     {{Qt::Key_4, kCtrlAlt, 13, '4', kXCtrlAlt, "4"}, {Qt::Key_1, kCtrlAlt, 10, '1', kXCtrlAlt, "1"}},
     Concat({kBeep, kBeep})},
    {"Ctrl+Alt with hex letters is silent, other letters beep",
     {{Qt::Key_A, kCtrlAlt, 38, 'a', kXCtrlAlt, "a"},
      {Qt::Key_F, kCtrlAlt, 41, 'f', kXCtrlAlt, "\x06"},
      {Qt::Key_G, kCtrlAlt, 42, 'g', kXCtrlAlt, "g"}},
     kBeep},
};

class TransmitInputLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TransmitInputLayoutTest, AltGrCharactersAreTypedAndCtrlHexEntryStays)
{
    const LayoutCase& c = GetParam();
    Recorder recorder;
    for (const NativeKey& key : c.keys) {
        // This constructor carries the native scan code, keysym and modifier state; the shorter
        // one used in the tests above leaves them at 0.
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, key.keysym, key.state,
                              key.text);
        // Both calls are told that the scan codes are XKB keycodes, since each of them interprets
        // the event for itself.
        TransmitKeyDown(recorder.input, event, ScanCodes::Xkb);
        TransmitKeyPress(recorder.input, event, ScanCodes::Xkb);
    }
    EXPECT_EQ(recorder.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TransmitInputLayoutTest, ::testing::ValuesIn(kLayoutCases));

} // namespace
