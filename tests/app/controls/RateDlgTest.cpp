// The custom-rate dialog: what it takes as a rate, what it refuses (with a
// beep and a sentence, staying open), and that Cancel gives no rate.
#include "app/controls/RateDlg.h"

#include "platform/gui/Beep.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A Rate of nullopt means that the text must be refused.
struct ParseCase {
    const char* Text;
    std::optional<unsigned> Rate;
};

// gtest finds this by the argument's type, so it must stay in the same namespace as ParseCase. The
// quotes make blanks visible in a failure message.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << '"' << c.Text << '"';
}

class ParseRate : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRate, TakesAWholeRateThePortTakesAndNothingElse)
{
    EXPECT_EQ(ParseCustomRate(QString::fromLatin1(GetParam().Text)), GetParam().Rate);
}

// Both limits are taken, 50 and 12000000, and their neighbours 49 and 12000001 refused. Blanks
// around the number are dropped but not those inside it, leading zeros do not change the value
// (\"0050\" is 50), and a number too large for unsigned is refused instead of wrapping round.
// Signs, units, exponents and fractions are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRate,
    ::testing::Values(ParseCase{"74880", 74880u}, ParseCase{" 921600 ", 921600u}, ParseCase{"50", 50u},
                      ParseCase{"12000000", 12000000u}, ParseCase{"0050", 50u}, ParseCase{"0", std::nullopt},
                      ParseCase{"49", std::nullopt}, ParseCase{"12000001", std::nullopt},
                      ParseCase{"13000000", std::nullopt}, ParseCase{"99999999999999999999999", std::nullopt},
                      ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"fast", std::nullopt},
                      ParseCase{"9600Bd", std::nullopt}, ParseCase{"96 00", std::nullopt},
                      ParseCase{"-9600", std::nullopt}, ParseCase{"+9600", std::nullopt},
                      ParseCase{"1e6", std::nullopt}, ParseCase{"9600.5", std::nullopt}));

// Counts beeps through the hook in place of sounding them, so a test can tell exactly how many
// refusals there were.
class RateDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBeep_ = SetBeepHook([this] { ++beeps; });
    }
    // The hook captures this fixture, so it must be replaced before the fixture is destroyed.
    void TearDown() override { SetBeepHook(previousBeep_); }

    // The helpers find the widgets by object name, so renaming one in the dialog breaks these
    // tests.
    static QLineEdit* Edit(TRateDlg& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("RateEdit")); }
    static QLabel* Problem(TRateDlg& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("RateProblem")); }
    // click() runs the button's slots before it returns, so the outcome can be checked on the next
    // line.
    static void Press(TRateDlg& dialog, const char* button)
    {
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }

    int beeps = 0;

private:
    std::function<void()> previousBeep_;
};

TEST_F(RateDlgTest, OffersTheStartRateAndAcceptsATypedOne)
{
    // Declared before the dialogs, so they are destroyed first. In the other order the parent
    // would try to delete children that live on the stack.
    QWidget window;
    TRateDlg dialog(921600, &window);
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_EQ(Edit(dialog)->text(), QStringLiteral("921600"));
    // show() returns at once, where exec() would block until the dialog closed.
    dialog.show();
    Edit(dialog)->setText(QStringLiteral("74880"));
    Press(dialog, "OKButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Rate(), 74880u);
    EXPECT_EQ(beeps, 0);

    // A start rate of 0 means that there is none to offer, so the field stays blank.
    TRateDlg empty(0, &window);
    EXPECT_TRUE(Edit(empty)->text().isEmpty());
}

TEST_F(RateDlgTest, RefusedInputBeepsSaysWhatIsWantedAndKeepsTheDialogOpen)
{
    TRateDlg dialog(9600, nullptr);
    dialog.show();
    int expectedBeeps = 0;
    for (const char* typed : {"0", "letters", "13000000", ""}) {
        SCOPED_TRACE(typed);
        Edit(dialog)->setText(QString::fromLatin1(typed));
        Press(dialog, "OKButton");
        EXPECT_TRUE(dialog.isVisible());
        // The expected count goes up by one each time round, so each refusal must beep exactly
        // once.
        EXPECT_EQ(beeps, ++expectedBeeps);
        EXPECT_TRUE(Problem(dialog)->text().contains(QStringLiteral("from 50 to 12000000 bit/s")))
            << Problem(dialog)->text().toStdString();
        EXPECT_EQ(Edit(dialog)->text(), QString::fromLatin1(typed)) << "what was typed stays to be mended";
    }
    // The same dialog must still accept a rate after the refusals, here the upper limit itself.
    Edit(dialog)->setText(QStringLiteral("12000000"));
    Press(dialog, "OKButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Rate(), 12000000u);
}

TEST_F(RateDlgTest, CancelGivesNoRate)
{
    TRateDlg dialog(74880, nullptr);
    dialog.show();
    // A valid rate, different from the start rate, so that only the Cancel button accounts for the
    // rejection.
    Edit(dialog)->setText(QStringLiteral("115200"));
    Press(dialog, "CancelButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(beeps, 0);
}

} // namespace
