/*
 * Narrows the arrow and frame of non-editable combo boxes by overriding where their parts lie, and
 * shares one such style among the boxes given it.
 */
#include "app/controls/CompactComboStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

CompactComboStyle::CompactComboStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QRect CompactComboStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                        const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !combo || combo->editable)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect box = combo->rect;
    QRect rect;
    switch (part) {
    case SC_ComboBoxArrow:
        // QRect::right() is left + width - 1, hence the + 1. A box 59 wide at x 0 has its arrow at
        // 48 to 58 and its edit field from 2, 46 wide.
        rect = QRect(box.right() + 1 - kArrowWidth, box.top(), kArrowWidth, box.height());
        break;
    case SC_ComboBoxEditField:
        rect = QRect(box.left() + kFrame, box.top() + kFrame, box.width() - kFrame - kArrowWidth,
                     box.height() - 2 * kFrame);
        break;
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
    // Mirrors the rectangle within the box for right-to-left layouts.
    return visualRect(combo->direction, box, rect);
}

void UseCompactComboStyle(QComboBox& combo)
{
    QCoreApplication* application = QCoreApplication::instance();
    auto* style = application->findChild<CompactComboStyle*>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        // QProxyStyle takes ownership of its base, so it gets a new instance of the running style,
        // not the application's own.
        style = new CompactComboStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(application);
    }
    combo.setStyle(style);
}
