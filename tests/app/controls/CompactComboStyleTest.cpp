// The settings panels' combo boxes keep their fixed widths and show every
// item whole: each item's text fits the text area the running style gives
// the box (its edit field, less the label's one-pixel inset on each side),
// in the font the box draws it in; so does every custom rate the rate box
// can show.
#include "app/controls/CompactComboStyle.h"
#include "app/ChannelPanel.h"
#include "app/controls/RateCombo.h"
#include "platform/serial/LineSettingTable.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <map>

namespace {

// The label is drawn one pixel in from each side of the edit field.
constexpr int kLabelInset = 1;

QStyleOptionComboBox OptionOf(const QComboBox& combo, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    return option;
}

QRect Part(const QComboBox& combo, const QStyleOptionComboBox& option, QStyle::SubControl part)
{
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, part, &combo);
}

TEST(CompactComboStyleTest, EveryItemOfEveryComboFitsItsFixedWidth)
{
    const std::map<QString, int> widths = {{"PortCombo", 59}, {"BaudCombo", 71},   {"DataBitsCombo", 61},
                                           {"HskCombo", 141}, {"ParityCombo", 71}, {"StopBitCombo", 61}};
    for (int channel : {1, 2}) {
        ChannelPanel panel(channel, nullptr);
        const QList<QComboBox*> combos = panel.findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 6);
        for (const QComboBox* combo : combos) {
            QString base = combo->objectName();
            base.chop(1);
            SCOPED_TRACE(combo->objectName().toStdString());
            ASSERT_EQ(widths.count(base), 1u);
            EXPECT_EQ(combo->width(), widths.at(base)) << "the box keeps its width";
            EXPECT_EQ(combo->height(), 23);
            // The rate box draws its label condensed where a rate needs it,
            // and shows a custom rate in place of "other...".
            const auto* rates = qobject_cast<const RateCombo*>(combo);
            EXPECT_EQ(rates != nullptr, base == QStringLiteral("BaudCombo"));
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            if (rates) {
                for (unsigned rate : {kMinCustomBaudRate, 74880u, 9999999u, kMaxCustomBaudRate})
                    shown << BaudCaption(rate);
            }
            for (const QString& item : shown) {
                const QFont font = rates ? rates->LabelFont(item) : combo->font();
                if (font.stretch() != QFont::AnyStretch) {
                    EXPECT_GE(font.stretch(), RateCombo::kNarrowestStretch) << item.toStdString();
                }
                EXPECT_EQ(font.pixelSize(), 12);
                const QFontMetrics metrics(font);
                const QStyleOptionComboBox option = OptionOf(*combo, item);
                const QRect edit = Part(*combo, option, QStyle::SC_ComboBoxEditField);
                const QRect arrow = Part(*combo, option, QStyle::SC_ComboBoxArrow);
                EXPECT_LE(metrics.horizontalAdvance(item) + 2 * kLabelInset, edit.width()) << item.toStdString();
                EXPECT_TRUE(combo->rect().contains(edit)) << item.toStdString();
                EXPECT_TRUE(combo->rect().contains(arrow));
                EXPECT_FALSE(edit.intersects(arrow)) << "the text stays clear of the arrow";
                EXPECT_GE(arrow.width(), 8) << "room for the arrow";
            }
        }
    }
}

TEST(CompactComboStyleTest, MirroredBoxPutsTheArrowOnTheLeft)
{
    QComboBox combo;
    combo.setGeometry(0, 0, 71, 23);
    UseCompactComboStyle(combo);
    QStyleOptionComboBox option = OptionOf(combo, QStringLiteral("115200Bd"));
    option.direction = Qt::RightToLeft;
    const QRect edit = Part(combo, option, QStyle::SC_ComboBoxEditField);
    const QRect arrow = Part(combo, option, QStyle::SC_ComboBoxArrow);
    EXPECT_EQ(arrow.left(), 0);
    EXPECT_GT(edit.left(), arrow.right());
    EXPECT_EQ(edit.width(), 71 - CompactComboStyle::kFrame - CompactComboStyle::kArrowWidth);
}

TEST(CompactComboStyleTest, EditableBoxesKeepTheRunningStyle)
{
    QComboBox plain;
    plain.setEditable(true);
    plain.setGeometry(0, 0, 71, 23);
    QComboBox compact;
    compact.setEditable(true);
    compact.setGeometry(0, 0, 71, 23);
    UseCompactComboStyle(compact);
    const QStyleOptionComboBox option = OptionOf(plain, QString());
    EXPECT_EQ(Part(compact, option, QStyle::SC_ComboBoxEditField),
              Part(plain, option, QStyle::SC_ComboBoxEditField));
    EXPECT_EQ(compact.style(), [] {
        QComboBox other;
        UseCompactComboStyle(other);
        return other.style();
    }()) << "one style for the application";
}

} // namespace
