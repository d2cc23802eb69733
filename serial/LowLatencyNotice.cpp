/*
 * Turns the errno of a refused low-latency request into a sentence: no such mode, no right to it,
 * or otherwise the system's own text in brackets.
 */
#include "serial/LowLatencyNotice.h"

#include <cerrno>
#include <cstring>

std::string LowLatencyNotice(const std::string& portName, const TSysResult& refusal)
{
    if (refusal.Ok())
        return {};
    switch (refusal.Error) {
    case ENOTTY:
        return portName + ": the driver has no low-latency mode";
    case EPERM:
    case EACCES:
        return portName + ": the driver refuses low latency to this user";
    default:
        return portName + ": the driver refuses low latency (" + std::strerror(refusal.Error) + ")";
    }
}
