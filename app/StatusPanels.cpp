/*
 * Keeps two versions of each panel's text: the one that was set, which Text returns, and the
 * one-line form on the label. Connection states, notices and mirrored hints all pass through
 * SetText, which stores the text and updates the label. A notice then goes one step further and
 * replaces the label's text with a version fitted to the panel. Channel 1's notices and the hints
 * share panel 0, and a flag decides which of them may write there.
 */
#include "app/StatusPanels.h"

#include "app/controls/StatusFit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kWidths[3] = {370, 80, 370}; // the last panel takes the rest
constexpr int kPanelGap = 2;
// Both tables are indexed by channel number minus one: channel 2 has its state in panel 3 and its
// notice in panel 2.
constexpr int kStatePanel[2] = {1, 3};
constexpr int kNoticePanel[2] = {0, 2};

QString DisplayText(const QString& text)
{
    // One line in the status bar: a carriage return shows as a blank.
    QString shown = text;
    // The pair goes first so that it becomes one blank; replacing the single characters first
    // would turn "a\r\nb" into "a", two blanks and "b".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

bool ValidPanel(int panel) { return panel >= 0 && panel <= 3; }
bool ValidChannel(int channel) { return channel == 1 || channel == 2; }

} // namespace

StatusPanels::StatusPanels(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(kHeight);
    // The panels sit in one row of their own, two pixels apart, so that the
    // status bar's wider item spacing leaves room for the last panel.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("StatusPanels"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPanelGap);
    const Qt::Alignment alignments[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(row);
        label->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(alignments[i] | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2);
        // The first three panels have fixed widths and no stretch. The last ignores its size hint,
        // so a long text there cannot widen the row, and takes the remaining space by its stretch
        // of 1.
        if (i < 3)
            label->setFixedWidth(kWidths[i]);
        else
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, i < 3 ? 0 : 1);
        panels_[static_cast<std::size_t>(i)] = label;
    }
    addWidget(row, 1);
    // Only possible after the loop, because SetText writes through the label pointers stored
    // there.
    SetText(1, QStringLiteral("disconnected"));
    SetText(3, QStringLiteral("disconnected"));
}

QString StatusPanels::Text(int panel) const
{
    if (!ValidPanel(panel))
        return {};
    return texts_[static_cast<std::size_t>(panel)];
}

void StatusPanels::SetText(int panel, const QString& text)
{
    if (!ValidPanel(panel))
        return;
    const auto index = static_cast<std::size_t>(panel);
    if (texts_[index] == text)
        return;
    texts_[index] = text;
    panels_[index]->setText(DisplayText(text));
}

QLabel* StatusPanels::Panel(int panel) const
{
    if (!ValidPanel(panel))
        return nullptr;
    return panels_[static_cast<std::size_t>(panel)];
}

void StatusPanels::SetChannelState(int channel, const QString& text)
{
    if (!ValidChannel(channel))
        return;
    SetText(kStatePanel[channel - 1], text);
}

void StatusPanels::SetChannelNotice(int channel, const QString& text)
{
    if (!ValidChannel(channel))
        return;
    if (channel == 1)
        channel1Notice_ = !text.isEmpty();
    const int panel = kNoticePanel[channel - 1];
    // Stores the whole notice for Text. It returns early when the text is unchanged, but the
    // fitting below runs in either case.
    SetText(panel, text);
    QLabel* label = panels_[static_cast<std::size_t>(panel)];
    // Frame and indent count on both sides, with two pixels to spare: a frame of 1 and the indent
    // of 2 leave 370 - 2 - 4 - 2 = 362 pixels.
    const int room = kWidths[panel] - 2 * label->frameWidth() - 2 * label->indent() - 2;
    const QString whole = DisplayText(text);
    const QString shown = FitToWidth(whole, label->fontMetrics(), room);
    label->setText(shown);
    // What the panel cuts, its tooltip shows whole.
    label->setToolTip(shown == whole ? QString() : whole);
}

void StatusPanels::MirrorHint(const QString& hint)
{
    // The hint is dropped, not kept for later: once the notice is cleared, panel 0 stays empty
    // until the next hint arrives.
    if (channel1Notice_)
        return;
    SetText(0, hint);
}
