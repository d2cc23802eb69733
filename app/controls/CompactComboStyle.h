#pragma once
// CompactComboStyle: the running style with a narrow frame and drop-down
// arrow for drop-down-list combo boxes, so that the short boxes of the
// settings panels show every item whole at their fixed widths (a "COM4" in
// 59 pixels, a "115200Bd" in 71). Everything else is drawn by the running
// style, which also places its arrow and label by these rectangles.
//
// UseCompactComboStyle gives a combo box the one instance of the
// application, a child of the application object, so it outlives every
// widget (a widget does not own its style).
//
// Threads: UI thread only.
#include <QProxyStyle>

class QComboBox;

class CompactComboStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Frame on the left, top and bottom of the edit field, and the width of
    // the arrow's part at the right edge, right frame included.
    static constexpr int kFrame = 2;
    static constexpr int kArrowWidth = 11;

    // Takes ownership of base (nullptr: the default style).
    explicit CompactComboStyle(QStyle* base);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
};

void UseCompactComboStyle(QComboBox& combo);
