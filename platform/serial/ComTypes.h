#pragma once
// Line-setting enumerations of the serial port component, by ordinal, and the
// plain value struct that carries one complete set of them.
//
// Threads: plain values, any thread.
#include <cstdint>

enum TBaudRate : std::uint8_t {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400,
    br19200, br38400, br56000, br57600, br115200, br128000, br256000
};

enum TParityBits : std::uint8_t { prNone, prOdd, prEven, prMark, prSpace };

enum TDataBits : std::uint8_t { dbFive, dbSix, dbSeven, dbEight };

enum TStopBits : std::uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };

struct TLineSettings {
    TBaudRate BaudRate = br9600;
    TParityBits Parity = prNone;
    TDataBits DataBits = dbEight;
    TStopBits StopBits = sbTwoStopBits;

    friend bool operator==(const TLineSettings&, const TLineSettings&) = default;
};

// The rate in bit/s named by a baud-rate value; 0 for brCustom and for values
// outside the enumeration.
unsigned BaudRateValue(TBaudRate rate);

// The states of the two input lines the program watches.
struct TModemInputs {
    bool Cts = false;
    bool Dsr = false;

    friend bool operator==(const TModemInputs&, const TModemInputs&) = default;
};

enum class TOutputLine { Dtr, Rts };
