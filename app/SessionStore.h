#pragma once
// The session store: where the sessions live in the INI file and how the main
// window's controls are loaded from and written to it.
//
// File layout:
//   [Sessions]  one key per session name, value " " (only the names count)
//   [Options]   Hints=True|False, the window's show-tooltips setting; the
//               monitor window's place (app/monitor/MonitorPlacement.h);
//               "Start with the last session" (app/LastSession.h); the
//               file dialogs' folders (app/controls/FileFolders.h);
//               Enter1, Enter2=CRLF|CR|LF, what Enter sends on a channel;
//               each channel's character set and ANSI escape choice
//               (app/ViewMenu.h)
//   [Quick send] F1..F12, the quick-send strings (TQuickSendStrings)
//   [<name>]    the eighteen keys of SessionKeys(), in that order, then
//               BaudRate1 / BaudRate2 (bit/s) for a rate box whose choice
//               is "other..."
//
// Apply resets both channels to the disconnected state (ports closed through
// the channel port module, LEDs dark, displays and buffers empty), then
// selects every stored combo item and runs that combo's change handler, so the
// ports learn the settings for their next open; it latches RTS and DTR
// without their click handlers and selects the display modes. It never writes
// to the file. Save lists the current session in [Sessions] and writes the
// state of the controls (never that of the ports): a combo box without a
// selection as -1. A session with a reserved name (SessionName.h) is listed,
// but its settings are not written.
//
// Each reads and parses the file once; Save writes it once.
//
// Threads: the user-interface thread only. Errors: a missing file, section or
// key gives the defaults and a value that does not decode the INI
// component's fallback; Save returns why the file could not be written (the
// file is then as it was).
#include "kit/Korvanemisc.h"

#include <QLatin1StringView>

#include <array>
#include <optional>

class TTermMain;

namespace SessionStore {

inline constexpr QLatin1StringView Sessions("Sessions");
inline constexpr QLatin1StringView Options("Options");
inline constexpr QLatin1StringView Hints("Hints");
inline constexpr bool HintsDefault = true;

// What a session key holds.
enum class SessionSetting { Port, Baud, Parity, DataBits, StopBits, Handshake, RTS, DTR, Mode };

struct SessionKey {
    const char* Name;
    int Channel;
    SessionSetting Setting;
    int Default; // combo index, button down (1) or up (0), display mode
};

// The keys of a session's section in the order they are applied and written:
// the twelve combo indexes (port, baud, parity, data bits, stop bits,
// handshake; channel 1 before channel 2 for each), RTS1, RTS2, DTR1, DTR2,
// Mode1, Mode2.
inline constexpr std::array<SessionKey, 18> SessionKeys = {{
    {"Port1", 1, SessionSetting::Port, 0},
    {"Port2", 2, SessionSetting::Port, 0},
    {"Baud1", 1, SessionSetting::Baud, 6},
    {"Baud2", 2, SessionSetting::Baud, 6},
    {"Parity1", 1, SessionSetting::Parity, 0},
    {"Parity2", 2, SessionSetting::Parity, 0},
    {"Data1", 1, SessionSetting::DataBits, 3},
    {"Data2", 2, SessionSetting::DataBits, 3},
    {"Stop1", 1, SessionSetting::StopBits, 2},
    {"Stop2", 2, SessionSetting::StopBits, 2},
    {"HSK1", 1, SessionSetting::Handshake, 0},
    {"HSK2", 2, SessionSetting::Handshake, 0},
    {"RTS1", 1, SessionSetting::RTS, 0},
    {"RTS2", 2, SessionSetting::RTS, 0},
    {"DTR1", 1, SessionSetting::DTR, 0},
    {"DTR2", 2, SessionSetting::DTR, 0},
    {"Mode1", 1, SessionSetting::Mode, 0},
    {"Mode2", 2, SessionSetting::Mode, 0},
}};

// The custom rate of channel 1 / 2 in bit/s, written only while its rate box
// shows "other..." (Baud1 / Baud2 then hold its index). An "other..."
// without a rate the port takes reads as an index outside the list.
inline constexpr const char* CustomRateKeys[2] = {"BaudRate1", "BaudRate2"};

// Resets both channels and loads the window's current session. The caption
// is the caller's.
void Apply(TTermMain& window);

// Lists the window's current session and writes its settings and the
// show-tooltips option; nullopt when the file was written.
std::optional<TIniWriteError> Save(TTermMain& window);

} // namespace SessionStore
