// Line display widget, offscreen: selecting and copying, key forwarding to the
// handlers (typed text is never inserted), Tab and Ctrl+Tab, scrolling to
// the caret and coalesced repaints.
#include "platform/display/LineDisplay.h"

#include "platform/display/Cp1252.h"
#include "platform/display/TextColours.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Drives a real line display widget: text goes into its line store, keys and mouse events go to
// the widget, and the outcome is read from the store, the clipboard or the grabbed viewport.
// Changes to the store leave it dirty and are painted later from the event loop, so Flush is
// called where a test can't wait for that. The clipboard and the active window belong to the whole
// application, which is why the fixture clears the one and focus tests set the other. Tests of
// focus moves build a window of their own with several displays.
class LineDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(12);
        display.setFont(font);
        display.resize(450, 300);
        display.show();
        QApplication::clipboard()->clear();
        QApplication::processEvents();
    }

    // Turns a line and column into a viewport point. Text starts at x = 1, and the column step is
    // the width of one digit, which holds for a fixed-pitch font. The y value is the middle of the
    // row, counted from the first visible line, so the result is good just for the scroll position
    // at the time of the call.
    QPoint PointOf(int line, int column)
    {
        const QFontMetrics metrics(display.font());
        const int first = display.FirstVisibleLine();
        return {1 + metrics.horizontalAdvance(QLatin1Char('0')) * column,
                (line - first) * metrics.lineSpacing() + metrics.lineSpacing() / 2};
    }

    LineStore& Lines() { return display.Lines(); }

    LineDisplay display;
};

TEST_F(LineDisplayTest, MouseSelectionThenCtrlCCopies)
{
    Lines().Add("Hello world");
    Lines().Add("second line");
    Lines().Add("third");
    display.Flush();
    QWidget* viewport = display.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(0, 6));
    QTest::mouseMove(viewport, PointOf(1, 6));
    // A move during a drag carries the left button in its buttons argument, while no button caused
    // the event itself; the hand-made event makes sure the widget sees it that way.
    QMouseEvent move(QEvent::MouseMove, PointOf(1, 6), viewport->mapToGlobal(PointOf(1, 6)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(1, 6));
    EXPECT_EQ(Lines().Anchor(), (TextPos{0, 6}));
    EXPECT_EQ(Lines().Caret(), (TextPos{1, 6}));
    QTest::keyClick(&display, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world\nsecond"));
}

TEST_F(LineDisplayTest, CopyDecodesCodePage1252)
{
    // Raw code page bytes: 0x80 becomes the euro sign U+20AC and 0x9F becomes U+0178, while 0xE9
    // and 0xFF keep their number as code point.
    Lines().Add(std::string_view("\x80\xE9\xFF\x9F z", 6));
    Lines().SelectAll();
    display.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\u20AC\u00E9\u00FF\u0178 z"));
}

TEST_F(LineDisplayTest, CopyWithoutSelectionKeepsClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    Lines().Add("text");
    display.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
}

TEST_F(LineDisplayTest, CopyTakesTheTextAtOnce)
{
    Lines().Add("copied");
    Lines().SelectAll();
    display.Copy();
    // The lines change after the copy; the clipboard must hold its own text, unlike the primary
    // selection, which is read from the lines on request.
    Lines().Clear();
    Lines().Add("later");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied"));
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    EXPECT_EQ(offered->data(QStringLiteral("text/plain")), QByteArray("copied")) << "offered as UTF-8";
    EXPECT_EQ(offered->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("copied"));
}

TEST_F(LineDisplayTest, PrimarySelectionIsBuiltWhenAskedFor)
{
    Lines().Add("alpha");
    Lines().Add("beta");
    Lines().SetCaret(0, 2);
    // The anchor stays at (0, 2) and the caret goes to (1, 2), so the range covers "pha", the line
    // break and "be". The range is what the data keeps, not the text.
    Lines().MoveCaretKeepAnchor({1, 2});
    const std::unique_ptr<QMimeData> data = display.PrimarySelectionData();
    // UTF-8 named as such (Wayland clients ask for it), and plain (X11).
    EXPECT_EQ(data->formats(),
              (QStringList{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}));
    // Built at the request, from the lines as they are then.
    Lines().Replace(0, "ALPHA");
    EXPECT_EQ(data->text(), QStringLiteral("PHA\nbe"));
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), QByteArray("PHA\nbe"));
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("PHA\nbe"));
    Lines().Clear();
    EXPECT_EQ(data->text(), QString()) << "nothing left of the range";
}

// The data object may outlive the widget, since whoever asked for it owns it. It must then notice
// that the display has gone and offer no formats instead of reading its lines. The display is held
// by pointer so that it can be destroyed first.
TEST(LineDisplayLifetimeTest, PrimarySelectionOffersNothingOnceTheDisplayIsGone)
{
    auto display = std::make_unique<LineDisplay>();
    display->Lines().Add("gone");
    display->SelectAll();
    const std::unique_ptr<QMimeData> data = display->PrimarySelectionData();
    EXPECT_TRUE(data->hasText());
    display.reset();
    EXPECT_FALSE(data->hasText());
    EXPECT_TRUE(data->formats().isEmpty());
    EXPECT_EQ(data->text(), QString());
}

struct KeySelectionCase {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    QString copied;
};

class KeySelection : public LineDisplayTest, public ::testing::WithParamInterface<KeySelectionCase> {};

TEST_P(KeySelection, CopiesWhatTheKeysSelected)
{
    Lines().Add("abcdef");
    Lines().Add("ghijkl");
    Lines().Add("mnop");
    Lines().SetCaret(0, 1);
    for (const auto& [key, modifiers] : GetParam().keys)
        QTest::keyClick(&display, key, modifiers);
    QTest::keyClick(&display, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), GetParam().copied);
}

// The caret starts between a and b. Shift+Down keeps the column, so the range ends after g. In
// MoveThenSelect, Down and Home lead to (1, 0) without selecting, and Shift+Left steps back over
// the line end to (0, 6), so the line break alone is copied. The names become parts of test names,
// where googletest accepts letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySelection,
    ::testing::Values(
        KeySelectionCase{"ShiftRight", {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, "bc"},
        KeySelectionCase{"ShiftDown", {{Qt::Key_Down, Qt::ShiftModifier}}, "bcdef\ng"},
        KeySelectionCase{"ShiftEnd", {{Qt::Key_End, Qt::ShiftModifier}}, "bcdef"},
        KeySelectionCase{"ShiftCtrlEnd", {{Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier}}, "bcdef\nghijkl\nmnop"},
        KeySelectionCase{"MoveThenSelect", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier}}, "\n"},
        KeySelectionCase{"CtrlA", {{Qt::Key_A, Qt::ControlModifier}}, "abcdef\nghijkl\nmnop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineDisplayTest, ContextMenuHasCopyAndSelectAll)
{
    Lines().Add("one");
    Lines().Add("two");
    std::unique_ptr<QMenu> menu(display.CreateContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Select All"));
    actions[1]->trigger();
    EXPECT_EQ(Lines().SelectedText(), "one\ntwo");
    // A second menu is built because the first was made without a selection, when Copy was
    // disabled. The test owns both.
    std::unique_ptr<QMenu> again(display.CreateContextMenu(nullptr));
    ASSERT_TRUE(again->actions()[0]->isEnabled());
    again->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

struct Recorded {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(LineDisplayTest, TypedTextReachesHandlersAndIsNotInserted)
{
    std::vector<Recorded> downs;
    std::vector<Recorded> presses;
    display.SetKeyHandlers([&](QKeyEvent& e) { downs.push_back({e.key(), e.text(), e.modifiers()}); },
                           [&](QKeyEvent& e) { presses.push_back({e.key(), e.text(), e.modifiers()}); });
    Lines().Add("x");
    QTest::keyClicks(&display, QStringLiteral("ab"));
    QTest::keyClick(&display, Qt::Key_Return);
    QTest::keyClick(&display, Qt::Key_Left);
    // Four keys go down, but just three make a press: Left has no text. Return arrives as a
    // carriage return, and the line and the line count stay as they were.
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].key, Qt::Key_A);
    EXPECT_EQ(downs[3].key, Qt::Key_Left);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].text, QStringLiteral("a"));
    EXPECT_EQ(presses[1].text, QStringLiteral("b"));
    EXPECT_EQ(presses[2].text, QStringLiteral("\r"));
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Line(0), "x");
}

TEST_F(LineDisplayTest, WithoutHandlersTypingChangesNothing)
{
    Lines().Add("x");
    QTest::keyClicks(&display, QStringLiteral("hello"));
    QTest::keyClick(&display, Qt::Key_Backspace);
    QTest::keyClick(&display, Qt::Key_Delete);
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Lines().Line(0), "x");
}

TEST_F(LineDisplayTest, HandlerThatAcceptsConsumesNavigation)
{
    Lines().Add("abc");
    Lines().SetCaret(0, 0);
    bool consume = true;
    // The handler's verdict on the event decides: accepted means the widget leaves the key alone
    // and the caret stays at 0, not accepted lets Right move it to 1. The second handler may be
    // null.
    display.SetKeyHandlers([&](QKeyEvent& e) { e.setAccepted(consume); }, nullptr);
    QTest::keyClick(&display, Qt::Key_Right);
    EXPECT_EQ(Lines().Caret(), (TextPos{0, 0}));
    consume = false;
    QTest::keyClick(&display, Qt::Key_Right);
    EXPECT_EQ(Lines().Caret(), (TextPos{0, 1}));
}

TEST_F(LineDisplayTest, TabGoesToHandlersNotToFocusChange)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new LineDisplay;
    // A second display gives the focus somewhere to go; otherwise Tab could not move it and the
    // test would pass for no reason.
    auto* second = new LineDisplay;
    layout->addWidget(first);
    layout->addWidget(second);
    std::vector<int> keys;
    first->SetKeyHandlers([&](QKeyEvent& e) { keys.push_back(e.key()); }, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Tab}));
}

struct TabCase {
    const char* title;
    bool readOnly;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int focusMoves; // +1 to the next control, -1 to the previous, 0 stays
};

// googletest finds this function by the argument type and prints the title instead of raw bytes
// when a case fails.
void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << c.title;
}

class TabKeys : public ::testing::TestWithParam<TabCase> {};

// An editable view takes Tab and Shift+Tab as keys; a read-only one moves on
// with them; Ctrl+Tab and Ctrl+Shift+Tab always move on, and no handler sees
// a key that moved the focus.
TEST_P(TabKeys, MoveTheFocusOrReachTheHandlers)
{
    const TabCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new LineDisplay;
    auto* display = new LineDisplay;
    auto* after = new LineDisplay;
    // Added in this order they follow one another in the tab chain, so display has a neighbour on
    // either side.
    for (LineDisplay* each : {before, display, after})
        layout->addWidget(each);
    display->SetReadOnly(c.readOnly);
    std::vector<int> keys;
    display->SetKeyHandlers([&](QKeyEvent& e) { keys.push_back(e.key()); }, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    display->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(display->hasFocus());
    QTest::keyClick(display, c.key, c.modifiers);
    QWidget* const expected = c.focusMoves > 0 ? after : c.focusMoves < 0 ? before : display;
    EXPECT_EQ(QApplication::focusWidget(), expected);
    // Counts the tested key alone, because modifier keys can reach the handlers as keys of their
    // own.
    const bool seen = std::count(keys.begin(), keys.end(), c.key) > 0;
    EXPECT_EQ(seen, c.focusMoves == 0);
}

// Qt reports Shift+Tab as Key_Backtab, so the backward cases use that key; one row sends
// Ctrl+Shift+Tab as plain Key_Tab, which must go backwards too. Alt+Tab counts as a key for the
// handlers, without a focus move.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabKeys,
    ::testing::Values(
        TabCase{"editable Tab", false, Qt::Key_Tab, Qt::NoModifier, 0},
        TabCase{"editable Shift+Tab", false, Qt::Key_Backtab, Qt::ShiftModifier, 0},
        TabCase{"editable Ctrl+Tab", false, Qt::Key_Tab, Qt::ControlModifier, 1},
        TabCase{"editable Ctrl+Shift+Tab", false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        TabCase{"editable Ctrl+Shift+Tab as Tab", false, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        TabCase{"editable Alt+Tab", false, Qt::Key_Tab, Qt::AltModifier, 0},
        TabCase{"read-only Tab", true, Qt::Key_Tab, Qt::NoModifier, 1},
        TabCase{"read-only Shift+Tab", true, Qt::Key_Backtab, Qt::ShiftModifier, -1},
        TabCase{"read-only Ctrl+Tab", true, Qt::Key_Tab, Qt::ControlModifier, 1},
        TabCase{"read-only Ctrl+Shift+Tab", true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1}));

TEST_F(LineDisplayTest, ScrollsCaretIntoViewWhenAsked)
{
    for (int i = 0; i < 1000; ++i)
        Lines().Add(std::to_string(i));
    Lines().CaretToEnd();
    Lines().ScrollCaretIntoView();
    display.Flush();
    const int visible = display.VisibleLineCount();
    EXPECT_EQ(display.verticalScrollBar()->maximum(), 1000 - visible);
    EXPECT_EQ(display.FirstVisibleLine(), 1000 - visible);
    Lines().SetCaret(10, 0);
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 1000 - visible);
    Lines().ScrollCaretIntoView();
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 10);
    EXPECT_EQ(display.PositionAt(PointOf(12, 1)), (TextPos{12, 1}));
    Lines().Clear();
    display.Flush();
    EXPECT_EQ(display.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(display.FirstVisibleLine(), 0);
}

// Ctrl+letter goes to the handlers even when the window has a shortcut for
// it; Alt+letter stays with the shortcut (the menu), and so does a window key.
TEST_F(LineDisplayTest, HandlersWinOverShortcutsExceptAltAndWindowKeys)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new LineDisplay;
    layout->addWidget(field);
    int ctrlShortcut = 0;
    int altShortcut = 0;
    auto* ctrlAction = new QAction(&window);
    ctrlAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    QObject::connect(ctrlAction, &QAction::triggered, [&] { ++ctrlShortcut; });
    auto* altAction = new QAction(&window);
    altAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    QObject::connect(altAction, &QAction::triggered, [&] { ++altShortcut; });
    window.addAction(ctrlAction);
    window.addAction(altAction);
    std::vector<int> keys;
    field->SetKeyHandlers([&](QKeyEvent& e) { keys.push_back(e.key()); }, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(ctrlShortcut, 0);
    ASSERT_FALSE(keys.empty());
    // The last key is looked at because Ctrl itself may arrive before B.
    EXPECT_EQ(keys.back(), Qt::Key_B);
    QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(altShortcut, 1);

    // Keys listed here are left to the window: the same Ctrl+B that went to the handler before now
    // triggers the action. Ctrl+Shift+B isn't the listed key and goes to the handler.
    field->SetWindowKeys({QKeySequence(Qt::CTRL | Qt::Key_B)});
    keys.clear();
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(ctrlShortcut, 1);
    // The modifier keys themselves still reach the handlers.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Qt::Key_B), 0) << "the handlers never see a window key";
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctrlShortcut, 1) << "only the key as given";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Qt::Key_B), 1);
}

// Counts paint events of the object it is installed on. Returning false lets the event go on, so
// the painting itself still happens.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

TEST_F(LineDisplayTest, ManyChangesCoalesceIntoOneRepaint)
{
    PaintCounter counter;
    display.viewport()->installEventFilter(&counter);
    // Paints still pending are let through first, so that the count starts with nothing
    // outstanding.
    QApplication::processEvents();
    counter.paints = 0;
    Lines().Add();
    for (int i = 0; i < 5000; ++i) {
        Lines().Append(Lines().Count() - 1, "x");
        Lines().CaretToEnd();
        Lines().ScrollCaretIntoView();
    }
    // The loop doesn't return to the event loop, so the 5000 changes have left the lines dirty
    // without a paint in between.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Lines().Dirty(); }, 5000));
    QApplication::processEvents();
    EXPECT_FALSE(Lines().Dirty());
    EXPECT_EQ(counter.paints, 1);
}

// A change after a quiet spell is shown at the next turn of the event loop.
TEST_F(LineDisplayTest, FirstChangeAfterQuietSpellIsShownAtOnce)
{
    display.Flush();
    // Flush leaves nothing pending, and the pause puts the last update far enough back that the
    // new line need not wait: a single turn of the event loop must show it.
    QTest::qWait(30);
    Lines().Add("new");
    QApplication::processEvents();
    EXPECT_FALSE(Lines().Dirty());
}

TEST(Cp1252, TableMatchesCodePage)
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned and give U+FFFD. 0x7F stays U+007F here,
    // whereas the display form below replaces it.
    const std::pair<int, char16_t> cases[] = {
        {0x41, u'A'},      {0x7F, u'\u007F'}, {0x80, u'\u20AC'}, {0x81, u'\uFFFD'}, {0x8A, u'\u0160'},
        {0x8D, u'\uFFFD'}, {0x8F, u'\uFFFD'}, {0x90, u'\uFFFD'}, {0x92, u'\u2019'}, {0x99, u'\u2122'},
        {0x9D, u'\uFFFD'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE4, u'\u00E4'}, {0xFF, u'\u00FF'},
    };
    for (const auto& [byte, expected] : cases)
        EXPECT_EQ(Cp1252ToUnicode(static_cast<std::uint8_t>(byte)), expected) << byte;
    // The literal is split so that the a isn't read as a further hex digit of the byte before it.
    // Tab and delete are control characters and are shown as U+FFFD.
    EXPECT_EQ(DecodeCp1252ForDisplay(std::string_view("\x09\x7F" "a", 3)), QString::fromUtf8("\uFFFD\uFFFDa"));
}

} // namespace

namespace {

// A request with lines below the caret brings them into view too (the
// character line under a hex line), the caret's own line first.
TEST_F(LineDisplayTest, ScrollRequestBringsTheLinesBelowTheCaret)
{
    for (int i = 0; i < 1000; ++i)
        Lines().Add(std::to_string(i));
    const int visible = display.VisibleLineCount();
    display.Flush();
    ASSERT_EQ(display.FirstVisibleLine(), 0);
    Lines().SetCaret(500, 0);
    Lines().ScrollCaretIntoView(1);
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 501 - visible + 1);
    Lines().SetCaret(998, 0);
    Lines().ScrollCaretIntoView(1);
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 1000 - visible);
    // Below the last line there is nothing to bring.
    Lines().SetCaret(999, 0);
    Lines().ScrollCaretIntoView(5);
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 1000 - visible);
    // A caret above the view wins over the lines below it.
    Lines().SetCaret(3, 0);
    Lines().ScrollCaretIntoView(1);
    display.Flush();
    EXPECT_EQ(display.FirstVisibleLine(), 3);
}

// Pixels of the text colour in the caret's column on the first row.
int CaretPixels(LineDisplay& display)
{
    // Column x = 1 is where text starts and where the caret stands at column 0. The count works as
    // a caret check on an empty display; with text in the first line, pixels of its glyphs could
    // count as well.
    const QImage image = display.viewport()->grab().toImage();
    const QColor text = display.palette().color(QPalette::Active, QPalette::Text);
    const int height = QFontMetrics(display.font()).lineSpacing();
    int pixels = 0;
    for (int y = 0; y < height && y < image.height(); ++y)
        pixels += image.pixelColor(1, y) == text ? 1 : 0;
    return pixels;
}

TEST_F(LineDisplayTest, EmptyFocusedDisplayShowsTheCaret)
{
    QApplication::setActiveWindow(&display);
    display.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(display.hasFocus());
    ASSERT_EQ(Lines().Count(), 0);
    // The caret fills the full height of a row although there is no line to stand in; without the
    // focus no pixel of it is left.
    EXPECT_EQ(CaretPixels(display), QFontMetrics(display.font()).lineSpacing());
    display.clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(CaretPixels(display), 0);
}

// A source of one line whose first half is styled red and bold.
class StyledSource final : public LineSource {
public:
    int LineCount() const override { return 1; }
    int LineLength(int) const override { return 20; }
    // CopyLine and CopyCells describe the same 20 characters, once as bytes and once as cells with
    // a style; the target must have room for as many as LineLength tells.
    int CopyLine(int, char* to) const override
    {
        std::fill(to, to + 20, 'M');
        return 20;
    }
    int CopyCells(int, TextCell* to) const override
    {
        // Cells 0 to 9 carry colour 1 with bold, cells 10 to 19 style 0, so one line shows both
        // kinds.
        for (int k = 0; k < 20; ++k)
            to[k] = {U'M', k < 10 ? ColouredStyle(1, true) : std::uint8_t{0}};
        return 20;
    }
};

// Compares exactly, so blended edge pixels of a glyph don't count; the caller asks whether there
// are any, not how many.
int PixelsOf(LineDisplay& display, const QColor& colour)
{
    const QImage image = display.viewport()->grab().toImage();
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            pixels += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return pixels;
}

// Styled cells draw in their colour only where the display shows styles.
TEST_F(LineDisplayTest, StyledCellsDrawInTheirColour)
{
    StyledSource source;
    Lines().SetSource(&source);
    display.Flush();
    const QColor red = TextColour(1);
    EXPECT_EQ(PixelsOf(display, red), 0);
    display.SetShowsStyles(true);
    display.Flush();
    EXPECT_GT(PixelsOf(display, red), 0);
    // The source is a local of this test, while the display belongs to the fixture and lives
    // longer, so the source is detached before it goes.
    Lines().SetSource(nullptr);
}

// Every colour a style can name stays readable on the receive display's grey.
TEST(TextColoursTest, ReadableOnGrey)
{
    const QColor grey(0x80, 0x80, 0x80);
    // A ratio of 3.0 is the floor for the 16 colours. The black and white pair checks the formula
    // itself: (1 + 0.05) / (0 + 0.05) = 21.
    for (int i = 0; i < 16; ++i)
        EXPECT_GE(ContrastRatio(TextColour(i), grey), 3.0) << "colour " << i;
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NE(TextColour(1), TextColour(2));
    EXPECT_NE(TextColour(1), TextColour(9));
}

} // namespace

// Lines are drawn as glyphs where the font has them; the picture is the one
// the text layout draws, character for character, with the shown forms of
// code page 1252 (U+FFFD for the unassigned bytes).
TEST_F(LineDisplayTest, LinesLookAsTheTextLayoutDrawsThem)
{
    const std::vector<std::string> lines = {"Hello world", "0D 0A 1B FF 41 42 43 44 45 46 47 48 49 4A",
                                            std::string("\x80\xE9\xFF\x81 caf\xE9  two  blanks", 23),
                                            std::string(60, 'W'), ""};
    for (const std::string& line : lines)
        Lines().Add(line);
    display.clearFocus();   // no caret
    display.Flush();
    const QImage painted = display.viewport()->grab().toImage();

    // The reference is painted by hand with the same font, palette and positions: x = 1 and a
    // baseline at row * line spacing + ascent, since drawText takes the baseline, not the top.
    QPixmap expected(display.viewport()->size());
    expected.fill(display.palette().color(QPalette::Active, QPalette::Base));
    {
        QPainter painter(&expected);
        painter.setFont(display.font());
        painter.setPen(display.palette().color(QPalette::Active, QPalette::Text));
        const QFontMetrics metrics(display.font());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            painter.drawText(1, static_cast<int>(i) * metrics.lineSpacing() + metrics.ascent(),
                             DecodeCp1252ForDisplay(lines[i]));
        }
    }
    // Both pictures need one format, or equal colours could read back as different pixel values.
    // The size check after it keeps the loop inside both images.
    const QImage reference = expected.toImage().convertToFormat(painted.format());
    ASSERT_EQ(painted.size(), reference.size());
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x)
            differing += painted.pixel(x, y) != reference.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}
