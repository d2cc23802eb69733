// Paste, quick-send strings and what Enter sends, through the window and the
// real clipboard (the offscreen platform has one) to a pseudo-terminal: the
// order, the line ends, the refusal of characters the channel cannot send,
// keys typed meanwhile, the keys of the transmit field, the quick-send
// dialog and where the options are kept.
#include "tests/app/send/SendFixture.h"

#include "app/send/QuickSendDlg.h"
#include "kit/Korvanemisc.h"
#include "platform/display/LineDisplay.h"
#include "tests/app/ChannelText.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class PasteTest : public SendFixture {
protected:
    std::string FarEnd(std::size_t count, int timeoutMs = 10000)
    {
        const std::vector<std::uint8_t> bytes = BytesOf(ReadFarEnd(count, timeoutMs));
        return {bytes.begin(), bytes.end()};
    }
    static void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
};

TEST_F(PasteTest, PasteSendsTheClipboardWithLineEndsAsEnterSendsThem)
{
    struct Case {
        TEnterSends enter;
        const char* expected;
    };
    for (const Case& c : {Case{TEnterSends::CrLf, "ls -l\r\ncd /\r\nx"}, Case{TEnterSends::Cr, "ls -l\rcd /\rx"},
                          Case{TEnterSends::Lf, "ls -l\ncd /\nx"}}) {
        Menu().EnterItemClick(1, c.enter);
        Channel().ClearOutputBtnClick();
        SetClipboard(QStringLiteral("ls -l\r\ncd /\nx"));
        Menu().PasteItemClick(1);
        EXPECT_EQ(FarEnd(std::strlen(c.expected)), c.expected);
        EXPECT_EQ(Transmitted(), c.expected);
        // Enter typed in the field sends the same.
        QTest::keyClick(Field(), Qt::Key_Return);
        const std::string enter(c.expected + 5, c.enter == TEnterSends::CrLf ? 2 : 1);
        EXPECT_EQ(FarEnd(enter.size()), enter);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(PasteTest, ShiftInsertInTheFieldPastesCtrlVDoesNot)
{
    SetClipboard(QStringLiteral("AT"));
    QTest::keyClick(Field(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(FarEnd(2), "AT");
    // Ctrl+V is a rejected control character, as typed keys have it.
    const int before = beeps;
    QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(beeps, before + 1);
    QTest::keyClick(Field(), 'k');
    EXPECT_EQ(FarEnd(1), "k");
}

TEST_F(PasteTest, ACharacterTheChannelCannotSendRefusesThePasteWithOneMessage)
{
    SetClipboard(QString::fromUtf8("price: 5\xe2\x82\xac or 6\xe2\x82\xac"));
    Menu().PasteItemClick(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("U+20AC"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("position 9"))) << messages[0].toStdString();
    EXPECT_FALSE(Channel().Sender().Busy());
    EXPECT_EQ(Transmitted(), "");
    // Nothing went out: the next byte at the far end is a key typed now.
    QTest::keyClick(Field(), 'm');
    EXPECT_EQ(FarEnd(1), "m");
    // Latin-1 characters go as one byte each.
    SetClipboard(QString::fromUtf8("\xc3\xa4\xc3\xb6"));
    Menu().PasteItemClick(1);
    EXPECT_EQ(FarEnd(2), "\xe4\xf6");
    // A channel that shows UTF-8 sends it.
    Channel().SetCharset(CharacterSet::Utf8);
    SetClipboard(QString::fromUtf8("\xc3\xa4\xe2\x82\xac"));
    Menu().PasteItemClick(1);
    EXPECT_EQ(FarEnd(5), "\xc3\xa4\xe2\x82\xac");
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PasteTest, KeysTypedDuringALongPasteComeAfterIt)
{
    // Larger than what the line and the module's queue hold, so the paste is
    // still going when the keys come.
    QString text;
    for (int line = 0; line < 20000; ++line)
        text += QStringLiteral("line %1\n").arg(line, 5, 10, QLatin1Char('0'));
    SetClipboard(text);
    Menu().PasteItemClick(1);
    ASSERT_TRUE(Channel().Sender().Busy());
    QTest::keyClick(Field(), 'Q');
    QTest::keyClick(Field(), 'R');
    std::string expected = text.toStdString();
    std::string withCrLf;
    for (char c : expected) {
        if (c == '\n')
            withCrLf += '\r';
        withCrLf += c;
    }
    const std::string got = FarEnd(withCrLf.size() + 2, 30000);
    EXPECT_EQ(got.size(), withCrLf.size() + 2);
    EXPECT_TRUE(got == withCrLf + "QR") << "the keys must follow the whole paste";
    EXPECT_EQ(Transmitted(), withCrLf + "QR");
}

TEST_F(PasteTest, PasteOnADisconnectedChannelOrWithAnEmptyClipboardBeeps)
{
    QGuiApplication::clipboard()->clear();
    Menu().PasteItemClick(1);
    EXPECT_EQ(beeps, 1);
    SetClipboard(QStringLiteral("x"));
    Menu().PasteItemClick(2);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PasteTest, FunctionKeysSendTheQuickSendStrings)
{
    Menu().QuickSend().SetText(1, QStringLiteral("AT\\r\\n"));
    Menu().QuickSend().SetText(12, QStringLiteral("\\x02go\\x03\\\\"));
    QTest::keyClick(Field(), Qt::Key_F1);
    EXPECT_EQ(FarEnd(4), "AT\r\n");
    QTest::keyClick(Field(), Qt::Key_F12);
    EXPECT_EQ(FarEnd(5), "\x02go\x03\\");
    // An empty slot beeps and sends nothing.
    QTest::keyClick(Field(), Qt::Key_F5);
    EXPECT_EQ(beeps, 1);
    // F10 is the menu bar's, whatever its slot holds.
    Menu().QuickSend().SetText(10, QStringLiteral("never"));
    QTest::keyClick(Field(), Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        popup->close();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(ReadFarEnd(1, 200).empty());
    // A character beyond the channel's set is refused when the key is pressed.
    Menu().QuickSend().SetText(2, QString::fromUtf8("\xe2\x82\xac"));
    QTest::keyClick(Field(), Qt::Key_F2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("F2: "))) << messages[0].toStdString();
    QTest::keyClick(Field(), 'e');
    EXPECT_EQ(FarEnd(1), "e");
}

TEST_F(PasteTest, TheQuickSendDialogRefusesBadEscapesAndKeepsTheGoodOnes)
{
    Menu().QuickSend().SetText(4, QStringLiteral("kept"));
    QString problem;
    bool firstAccepted = true;
    Menu().SetQuickSendDialogStep([&](TQuickSendDlg& dialog) {
        EXPECT_EQ(dialog.Edit(4)->text(), QStringLiteral("kept"));
        dialog.Edit(1)->setText(QStringLiteral("ok\\r"));
        dialog.Edit(3)->setText(QStringLiteral("bad\\q"));
        const SeenBoxes boxes = DismissBoxesDuring([&] { dialog.accept(); });
        EXPECT_EQ(boxes.count, 1);
        problem = boxes.text;
        firstAccepted = dialog.result() == QDialog::Accepted;
        dialog.Edit(3)->setText(QStringLiteral("good\\x41"));
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    });
    Menu().QuickSendItemClick();
    EXPECT_FALSE(firstAccepted);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("F3: \\q at position 4"))) << problem.toStdString();
    EXPECT_EQ(Menu().QuickSend().Text(1), QStringLiteral("ok\\r"));
    EXPECT_EQ(Menu().QuickSend().Text(3), QStringLiteral("good\\x41"));
    EXPECT_EQ(Menu().QuickSend().Text(4), QStringLiteral("kept"));
}

TEST_F(PasteTest, TheOptionsAndTheStringsAreKeptInTheSessionFile)
{
    Menu().EnterItemClick(2, TEnterSends::Lf);
    Menu().QuickSend().SetText(1, QStringLiteral(" AT\\r "));
    Menu().QuickSend().SetText(7, QStringLiteral("\"quoted\""));
    window->SaveSession();
    QFile file(window->IniEditor().IniFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ini = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(ini.contains(QStringLiteral("Enter2=LF"))) << ini.toStdString();
    // Channel 1 kept the default, which a file without the option does not get.
    EXPECT_FALSE(ini.contains(QStringLiteral("Enter1="))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("[Quick send]\r\nF1=\" AT\\r \""))
                || ini.contains(QStringLiteral("[Quick send]\nF1=\" AT\\r \"")))
        << ini.toStdString();
    // A window that applies the file gets them back; the session keeps its
    // eighteen keys.
    TTermMain other;
    other.IniEditor().SetFileName(window->IniEditor().IniFilePath());
    other.ApplySession();
    EXPECT_EQ(other.Channel(2).EnterSends(), TEnterSends::Lf);
    EXPECT_EQ(other.Channel(1).EnterSends(), TEnterSends::CrLf);
    EXPECT_EQ(other.SendMenu().QuickSend().Text(1), QStringLiteral(" AT\\r "));
    EXPECT_EQ(other.SendMenu().QuickSend().Text(7), QStringLiteral("\"quoted\""));
    EXPECT_EQ(other.SendMenu().QuickSend().Text(2), QString());
    QStringList keys;
    other.IniEditor().ReadSection(QStringLiteral("noname"), keys);
    EXPECT_EQ(keys.size(), 18);
    // Back to the default: the option is written as such.
    Menu().EnterItemClick(2, TEnterSends::CrLf);
    Menu().QuickSend().SetText(7, QString());
    window->SaveSession();
    TTermMain third;
    third.IniEditor().SetFileName(window->IniEditor().IniFilePath());
    third.ApplySession();
    EXPECT_EQ(third.Channel(2).EnterSends(), TEnterSends::CrLf);
    EXPECT_EQ(third.SendMenu().QuickSend().Text(7), QString());
}

TEST_F(PasteTest, TheSendMenuSitsBeforeInfoWithAnItemPerChannel)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text().remove(QLatin1Char('&'));
    const qsizetype send = titles.indexOf(QStringLiteral("Send"));
    ASSERT_GE(send, 1);
    ASSERT_LT(send + 1, titles.size());
    EXPECT_EQ(titles[send + 1], QStringLiteral("Info"));
    EXPECT_EQ(titles.indexOf(QStringLiteral("File")), 0);
    EXPECT_LT(titles.indexOf(QStringLiteral("Edit")), send);
    // Each menu's access keys are unique.
    for (QMenu* menu : {Menu().Menu, Menu().ChannelMenu[0], Menu().ChannelMenu[1]}) {
        QStringList keys;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
            ASSERT_GE(amp, 0) << action->text().toStdString();
            const QString key = action->text().mid(amp + 1, 1).toUpper();
            EXPECT_FALSE(keys.contains(key)) << action->text().toStdString();
            keys << key;
        }
    }
    // The items of a channel that is not connected are off, Stop too.
    Menu().ChannelMenu[1]->popup(QPoint());
    EXPECT_FALSE(Menu().PasteItem[1]->isEnabled());
    EXPECT_FALSE(Menu().StopItem[1]->isEnabled());
    Menu().ChannelMenu[1]->hide();
}

} // namespace
