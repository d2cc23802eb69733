/*
 * Shows a rate box whose last item stands for a number kept in customRate_, and paints that number
 * in place of the item's caption. confirmed_ holds the index a cancelled question returns to. The
 * owner has to call Confirm once a choice stands, as AskOther does not; a cancel with nothing
 * confirmed leaves no item selected.
 */
#include "app/controls/RateCombo.h"

#include "app/controls/LineSettingTables.h"
#include "app/controls/RateDlg.h"

#include <QFontMetrics>
#include <QSignalBlocker>

#include <QStyleOptionComboBox>
#include <QStylePainter>

QString BaudCaption(unsigned bitsPerSecond)
{
    return QString::number(bitsPerSecond) + QStringLiteral("Bd");
}

RateCombo::RateCombo(QWidget* parent)
    : QComboBox(parent)
{
}

void RateCombo::SetCustomRate(unsigned bitsPerSecond)
{
    if (bitsPerSecond == customRate_)
        return;
    customRate_ = bitsPerSecond;
    // The text shown can change while the index stays the same, so a repaint has to be requested
    // here.
    update();
}

bool RateCombo::OtherSelected() const
{
    return currentIndex() == kOtherBaudItem;
}

QString RateCombo::ShownText() const
{
    if (OtherSelected() && customRate_ != 0)
        return BaudCaption(customRate_);
    return currentText();
}

unsigned RateCombo::ChosenRate() const
{
    const auto rate = BitRateOfItem(currentIndex());
    if (!rate)
        return 0;
    return *rate == kOtherBaudRate ? customRate_ : *rate;
}

bool RateCombo::AskOther()
{
    unsigned start = customRate_;
    // Without a custom rate the question starts from the confirmed item's rate, or from 0 when
    // nothing is confirmed.
    if (start == 0)
        start = BitRateOfItem(confirmed_).value_or(0);
    const auto rate = asker_ ? asker_(start) : TRateDlg::Ask(start, window());
    if (!rate) {
        // Putting the old choice back must not reach listeners as a new choice.
        const QSignalBlocker quiet(this);
        setCurrentIndex(confirmed_);
        return false;
    }
    SetCustomRate(*rate);
    return true;
}

QFont RateCombo::LabelFont(const QString& text) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = text;
    // The label is drawn one pixel in from each side of the edit field.
    const int room =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    QFont label = font();
    if (QFontMetrics(label).horizontalAdvance(text) <= room)
        return label;
    // Tries 95, 90 and 85 percent in turn; 80 is then taken without measuring.
    for (int stretch = 95; stretch > kNarrowestStretch; stretch -= 5) {
        label.setStretch(stretch);
        if (QFontMetrics(label).horizontalAdvance(text) <= room)
            return label;
    }
    label.setStretch(kNarrowestStretch);
    return label;
}

void RateCombo::paintEvent(QPaintEvent*)
{
    // As QComboBox paints itself, with the custom rate as the label.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Only this paint's option changes; the item keeps its caption in the list.
    option.currentText = ShownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(LabelFont(option.currentText));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
