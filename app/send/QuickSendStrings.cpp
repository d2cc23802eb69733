/*
 * Keeps the strings in a fixed array behind range-checked access by slot, and copies them from and
 * to one section of an INI file.
 */
#include "app/send/QuickSendStrings.h"

#include "kit/Korvanemisc.h"

QString TQuickSendStrings::Text(int slot) const
{
    if (slot < 1 || slot > kSlots)
        return QString();
    return texts_[static_cast<std::size_t>(slot - 1)];
}

void TQuickSendStrings::SetText(int slot, const QString& text)
{
    if (slot < 1 || slot > kSlots)
        return;
    texts_[static_cast<std::size_t>(slot - 1)] = text;
}

void TQuickSendStrings::Load(TIniEditor& ini)
{
    for (int slot = 1; slot <= kSlots; ++slot)
        SetText(slot, ini.ReadStr(kSection, KeyOf(slot), QString()));
}

void TQuickSendStrings::Save(TIniEditor& ini) const
{
    const QString quote = QStringLiteral("\"");
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QString text = Text(slot);
        // An entry from an earlier save has to be erased, or a string the user cleared would come
        // back with the next Load.
        if (text.isEmpty()) {
            ini.EraseEntry(kSection, KeyOf(slot));
            continue;
        }
        ini.WriteStr(kSection, KeyOf(slot), quote + text + quote);
    }
}
