// A channel's rate box in the window: "other..." asks for a rate (the real
// dialog, answered as a user would), the box then shows that rate and the
// port runs at it; a cancel keeps the choice before; choosing "other..."
// again starts from the rate chosen.
#include "app/controls/RateCombo.h"

#include "app/controls/LineSettingTables.h"
#include "app/controls/RateDlg.h"
#include "tests/app/ChannelRig.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// Answers the rate dialogs an action opens, as a user would: each answer
// types its text and presses OK, or presses Cancel (no text). A refused
// text leaves the dialog open for the next answer.
struct RateDialogs {
    std::deque<std::optional<QString>> answers;
    int opened = 0;
    QString startText;         // what the last dialog offered first
    QWidget* parent = nullptr; // of the last dialog

    void During(const std::function<void()>& action)
    {
        QTimer watch;
        watch.setInterval(1);
        const TRateDlg* last = nullptr;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TRateDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("RateEdit"));
            if (dialog != last) {
                last = dialog;
                ++opened;
                startText = edit->text();
                parent = dialog->parentWidget();
            }
            if (answers.empty()) {
                ADD_FAILURE() << "a rate dialog more than answered";
                dialog->reject();
                return;
            }
            const std::optional<QString> answer = answers.front();
            answers.pop_front();
            if (!answer) {
                dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
                return;
            }
            edit->setText(*answer);
            dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
        watch.start();
        action();
        watch.stop();
        EXPECT_TRUE(answers.empty()) << "answers left over";
    }
};

constexpr int k921600 = 18;

class RateComboTest : public ::testing::Test {
protected:
    void SetUp() override { rig.ShowAndPaint(); }

    RateCombo& Box() { return *rig.Controls(1).BaudCombo; }
    void ChooseOther(RateDialogs& dialogs, std::deque<std::optional<QString>> answers)
    {
        dialogs.answers = std::move(answers);
        dialogs.During([&] { ChannelRig::Choose(&Box(), kOtherBaudItem); });
    }

    ChannelRig rig;
};

TEST_F(RateComboTest, ATypedRateIsShownByTheBoxAndSetOnThePort)
{
    ASSERT_EQ(Box().currentText(), QStringLiteral("9600Bd"));
    RateDialogs dialogs;
    ChooseOther(dialogs, {QStringLiteral("74880")});
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_EQ(dialogs.parent, rig.window.get()) << "the main window owns the dialog";
    EXPECT_EQ(dialogs.startText, QStringLiteral("9600")) << "it starts from the rate chosen before";
    EXPECT_EQ(Box().currentIndex(), kOtherBaudItem);
    EXPECT_EQ(Box().currentText(), QStringLiteral("other...")) << "the list still offers other...";
    EXPECT_EQ(Box().ShownText(), QStringLiteral("74880Bd"));
    EXPECT_EQ(rig.Port(1).BaudRate(), brCustom);
    EXPECT_EQ(rig.Port(1).CustomBaudRate(), 74880u);
    EXPECT_EQ(rig.Port(2).BitRate(), 9600u) << "the other channel keeps its rate";

    // Choosing other... again offers the rate chosen; a cancel keeps it.
    ChooseOther(dialogs, {std::nullopt});
    EXPECT_EQ(dialogs.opened, 2);
    EXPECT_EQ(dialogs.startText, QStringLiteral("74880"));
    EXPECT_EQ(Box().ShownText(), QStringLiteral("74880Bd"));
    EXPECT_EQ(rig.Port(1).BitRate(), 74880u);
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(RateComboTest, ACancelKeepsThePreviousChoice)
{
    ChannelRig::Choose(&Box(), k921600);
    ASSERT_EQ(rig.Port(1).BitRate(), 921600u);
    RateDialogs dialogs;
    ChooseOther(dialogs, {std::nullopt});
    EXPECT_EQ(dialogs.startText, QStringLiteral("921600"));
    EXPECT_EQ(Box().currentIndex(), k921600);
    EXPECT_EQ(Box().ShownText(), QStringLiteral("921600Bd"));
    EXPECT_EQ(rig.Port(1).BitRate(), 921600u);
    EXPECT_EQ(rig.Port(1).BaudRate(), brCustom) << "921600 is beyond the enumeration";
}

TEST_F(RateComboTest, RefusedInputIsAskedAgainUntilARateComes)
{
    RateDialogs dialogs;
    ChooseOther(dialogs, {QStringLiteral("0"), QStringLiteral("letters"), QStringLiteral("13000000"),
                          QStringLiteral("1500000")});
    EXPECT_EQ(dialogs.opened, 1) << "one dialog, asked until it got a rate";
    EXPECT_EQ(rig.beeps, 3);
    EXPECT_EQ(rig.Port(1).BitRate(), 1500000u);
    EXPECT_EQ(Box().ShownText(), QStringLiteral("1500000Bd"));
}

TEST_F(RateComboTest, ACustomRateChosenWhileConnectedReachesTheDeviceAtOnce)
{
    rig.Connect(1);
    ASSERT_TRUE(rig.Port(1).Connected());
    RateDialogs dialogs;
    ChooseOther(dialogs, {QStringLiteral("250000")});
    EXPECT_EQ(rig.Sim(1).Applied().Speed, 250000u);
    ChannelRig::Choose(&Box(), kOtherBaudItem - 1);
    EXPECT_EQ(rig.Sim(1).Applied().Speed, 4000000u);
    EXPECT_EQ(Box().ShownText(), QStringLiteral("4000000Bd"));
}

// Every item of the rate box passes its rate to the port, closed or open.
TEST_F(RateComboTest, EveryItemSetsItsRate)
{
    rig.Connect(2);
    for (int item = 0; item < kOtherBaudItem; ++item) {
        SCOPED_TRACE(kBaudItems[item]);
        ChannelRig::Choose(rig.Controls(1).BaudCombo, item);
        ChannelRig::Choose(rig.Controls(2).BaudCombo, item);
        EXPECT_EQ(rig.Port(1).BitRate(), *BitRateOfItem(item));
        EXPECT_EQ(rig.Sim(2).Applied().Speed, *BitRateOfItem(item));
    }
}

} // namespace
