// "Start with the last session" (File menu): off by default, so a start
// without a session name applies "noname"; on, such a start applies the
// session in use at the last close; a name on the command line wins.
#include "app/LastSession.h"

#include "app/ChannelPanel.h"
#include "app/Main.h"
#include "kit/Korvanemisc.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class LastSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("Zandrel.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Sessions]\nlab= \n[lab]\nBaud1=12\n");
    }

    // A run: the window's first paint with these arguments, then what the
    // test does, then the close.
    QString Run(const QStringList& arguments, const std::function<void(TTermMain&)>& during = {})
    {
        TTermMain window;
        window.IniEditor().SetFileName(ini);
        window.SetCommandLine(arguments);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        EXPECT_FALSE(window.FirstPaint());
        const QString started = window.SessionName();
        if (during)
            during(window);
        EXPECT_TRUE(window.close());
        return started;
    }

    QByteArray File() const
    {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString ini;
};

TEST_F(LastSessionTest, OffByDefaultEveryStartWithoutANameIsNoname)
{
    EXPECT_EQ(Run({},
                  [](TTermMain& window) {
                      EXPECT_FALSE(window.startLastItem->isChecked());
                      EXPECT_TRUE(window.startLastItem->isCheckable());
                      window.SetSessionName(QStringLiteral("lab"));
                      window.ApplySession();
                  }),
              QStringLiteral("noname"));
    EXPECT_FALSE(File().contains("StartWithLast")) << "a file without the option keeps it so";
    EXPECT_FALSE(File().contains("LastSession"));
    EXPECT_EQ(Run({}), QStringLiteral("noname"));
}

TEST_F(LastSessionTest, OnAStartWithoutANameReappliesTheSessionOfTheLastClose)
{
    Run({}, [](TTermMain& window) {
        window.startLastItem->trigger();
        window.SetSessionName(QStringLiteral("lab"));
        window.ApplySession();
        EXPECT_TRUE(window.startLastItem->isChecked()) << "the option is not a session's";
    });
    EXPECT_TRUE(File().contains("StartWithLast=True"));
    EXPECT_TRUE(File().contains("LastSession=lab"));

    EXPECT_EQ(Run({},
                  [](TTermMain& window) {
                      EXPECT_TRUE(window.startLastItem->isChecked());
                      EXPECT_EQ(window.Channel(1).Controls().BaudCombo->currentIndex(), 12) << "lab's settings";
                      EXPECT_EQ(window.windowTitle(), QStringLiteral("Norvik Dual Terminal [lab]"));
                  }),
              QStringLiteral("lab"));
    EXPECT_EQ(Run({QStringLiteral("   ")}), QStringLiteral("lab")) << "blanks name no session";
    // A name on the command line wins, and becomes the last one.
    EXPECT_EQ(Run({QStringLiteral("bench")}), QStringLiteral("bench"));
    EXPECT_EQ(Run({}), QStringLiteral("bench"));

    // A name in quotes comes back with its quotes (the file quotes it again).
    EXPECT_EQ(Run({QStringLiteral("\"q\"")}), QStringLiteral("\"q\""));
    EXPECT_EQ(Run({}), QStringLiteral("\"q\""));

    // Switched off, the option and the name leave the file.
    Run({}, [](TTermMain& window) { window.startLastItem->trigger(); });
    EXPECT_FALSE(File().contains("StartWithLast"));
    EXPECT_FALSE(File().contains("LastSession"));
    EXPECT_EQ(Run({}), QStringLiteral("noname"));
}

TEST_F(LastSessionTest, ALastNameTheFileCannotHoldStartsNonameAndSaysWhy)
{
    const struct {
        const char* line; // as edited by hand
        const char* why;
    } cases[] = {
        {"LastSession=Ports", "reserved"},
        {"LastSession=\" lab\"", "blank"},
        {"LastSession=a[b]", "\"[\""},
    };
    for (const auto& c : cases) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Sessions]\nlab= \n[Options]\nStartWithLast=True\n") + c.line + "\n");
        file.close();
        TIniEditor editor;
        editor.SetFileName(ini);
        QString why;
        EXPECT_EQ(StartSessionName(editor, {}, QStringLiteral("noname"), &why), QStringLiteral("noname"))
            << c.line;
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << c.line << ": " << why.toStdString();
        EXPECT_TRUE(why.endsWith(QLatin1String("using \"noname\""))) << why.toStdString();
    }
    // The window starts with "noname" and saves that as the last one.
    EXPECT_EQ(Run({}), QStringLiteral("noname"));
    EXPECT_TRUE(File().contains("LastSession=noname"));
}

TEST_F(LastSessionTest, AGoodLastNameSaysNothing)
{
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nStartWithLast=True\nLastSession=lab\n");
    file.close();
    TIniEditor editor;
    editor.SetFileName(ini);
    QString why;
    EXPECT_EQ(StartSessionName(editor, {}, QStringLiteral("noname"), &why), QStringLiteral("lab"));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(StartSessionName(editor, {QStringLiteral("x")}, QStringLiteral("noname"), &why),
              QStringLiteral("noname"))
        << "a name on the command line is not replaced here";
}

} // namespace
