#pragma once
// RateCombo: a channel's rate box. Its last item, "other...", stands for a
// rate the user chose (its custom rate); while that item is selected, the
// box shows the rate where it shows its choice ("74880Bd"), and the list
// still offers "other...". Choosing "other..." asks for the rate (TRateDlg,
// offering the custom rate, or else the rate of the choice before, to start
// from); a cancelled question puts back the choice before. A rate too wide
// for the box's label is drawn condensed (never below kNarrowestStretch), so
// "4000000Bd" shows whole in the 71-pixel box.
//
// Threads: UI thread only.
#include <QComboBox>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

// The caption of a rate, as the rate box writes its items ("921600Bd").
QString BaudCaption(unsigned bitsPerSecond);

class RateCombo : public QComboBox {
    Q_OBJECT
public:
    explicit RateCombo(QWidget* parent = nullptr);

    // The rate "other..." stands for; 0 while none was chosen.
    unsigned CustomRate() const { return customRate_; }
    void SetCustomRate(unsigned bitsPerSecond);
    // Whether the selected item is "other...".
    bool OtherSelected() const;
    // What the box shows for its choice.
    QString ShownText() const;
    // The font the box draws text in as its label: its own, condensed as
    // far as text needs to fit the label's room.
    static constexpr int kNarrowestStretch = 80;
    QFont LabelFont(const QString& text) const;
    // The rate of the selected item in bit/s; for "other..." the custom
    // rate; 0 for none (no item selected, "other..." without a rate).
    unsigned ChosenRate() const;

    // The choice now selected is the one a cancelled question puts back.
    void Confirm() { confirmed_ = currentIndex(); }
    // After the user chose "other...": asks for the rate. true with the rate
    // taken as the custom rate; false when the question was cancelled, with
    // the confirmed choice selected again (no signal).
    bool AskOther();

    // Who answers AskOther: the start rate in (0: none), the rate out or
    // nullopt for a cancel. By default TRateDlg, a child of the window.
    using TRateAsker = std::function<std::optional<unsigned>(unsigned start)>;
    void SetRateAsker(TRateAsker asker) { asker_ = std::move(asker); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned customRate_ = 0;
    int confirmed_ = -1;
    TRateAsker asker_;
};
