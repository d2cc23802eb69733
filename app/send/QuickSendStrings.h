#pragma once
// TQuickSendStrings: the twelve quick-send strings of F1 to F12, as the user
// wrote them (with their escapes, SendEscapes), shared by both channels. They
// are kept in the session file's section `Quick send`, keys F1 to F12, each
// value in double quotes so that blanks at either end survive; an empty slot
// has no key.
//
// Threads: UI thread only. Errors: none; the INI component's rules apply (a
// missing key reads as empty).
#include <QLatin1StringView>
#include <QString>

#include <array>

class TIniEditor;

class TQuickSendStrings {
public:
    static constexpr int kSlots = 12;
    static constexpr QLatin1StringView kSection{"Quick send"};

    // slot 1..12 (F1..F12); outside it reads empty and writes nothing.
    QString Text(int slot) const;
    void SetText(int slot, const QString& text);

    void Load(TIniEditor& ini);
    void Save(TIniEditor& ini) const;

    static QString KeyOf(int slot) { return QStringLiteral("F%1").arg(slot); }

private:
    std::array<QString, kSlots> texts_;
};
