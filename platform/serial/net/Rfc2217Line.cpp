/*
 * Maps terminal flags to Com Port values in one pass; the stop size comes last because it depends
 * on the data size already chosen.
 */
#include "platform/serial/net/Rfc2217Line.h"

#include <termios.h>

std::optional<TRfc2217Line> Rfc2217LineFrom(const TRawLine& line)
{
    if (line.Speed == 0)
        return std::nullopt;
    TRfc2217Line out;
    out.BaudRate = line.Speed;
    switch (line.CFlag & CSIZE) {
    case CS5:
        out.DataSize = 5;
        break;
    case CS6:
        out.DataSize = 6;
        break;
    case CS7:
        out.DataSize = 7;
        break;
    default:
        out.DataSize = 8;
        break;
    }
    // CMSPAR counts only with PARENB: both with PARODD give 4, without PARODD 5.
    if (!(line.CFlag & PARENB))
        out.Parity = 1;
    else if (line.CFlag & CMSPAR)
        out.Parity = (line.CFlag & PARODD) ? 4 : 5;
    else
        out.Parity = (line.CFlag & PARODD) ? 2 : 3;
    if (!(line.CFlag & CSTOPB))
        out.StopSize = 1;
    else
        out.StopSize = out.DataSize == 5 ? 3 : 2;
    return out;
}
