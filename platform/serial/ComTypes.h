#pragma once
// The plain value struct that carries one complete set of the serial port
// component's line settings (their enumerations are made from the rows of
// LineSettingTable.h), and the modem lines the component watches and drives.
//
// Threads: plain values, any thread.
#include "platform/serial/LineSettingTable.h"

#include <cstdint>

struct TLineSettings {
    TBaudRate BaudRate = br9600;
    TParityBits Parity = prNone;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbTwoStopBits;
    // The rate of brCustom in bit/s (0: none); kept, unused, for the others.
    std::uint32_t CustomBaudRate = 0;

    friend bool operator==(const TLineSettings&, const TLineSettings&) = default;
};

// The rate the settings ask for in bit/s; 0 for brCustom without a rate.
inline unsigned BitsPerSecondOf(const TLineSettings& settings)
{
    return settings.BaudRate == brCustom ? settings.CustomBaudRate : BaudRateValue(settings.BaudRate);
}

// The states of the two input lines the program watches.
struct TModemInputs {
    bool Cts = false;
    bool Dsr = false;

    friend bool operator==(const TModemInputs&, const TModemInputs&) = default;
};

enum class TOutputLine { Dtr, Rts };
