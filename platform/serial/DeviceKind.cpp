/*
 * Finds the first row whose errno and step both match a failure, comparing steps by text rather
 * than by pointer; a failure without a step matches nothing.
 */
#include "platform/serial/DeviceKind.h"

#include <cstring>

const TFailureText* FindFailureText(std::span<const TFailureText> table, const TSysResult& failure)
{
    if (!failure.Call)
        return nullptr;
    for (const TFailureText& text : table) {
        if (text.Error == failure.Error && std::strcmp(text.Step, failure.Call) == 0)
            return &text;
    }
    return nullptr;
}

const TFailureText* TDeviceKind::FailureText(const TSysResult& failure) const
{
    return FindFailureText(Failures, failure);
}
