/*
 * Joins text and code for what(), keeping both separately readable.
 */
#include "platform/serial/EComPort.h"

EComPort::EComPort(const std::string& text, int code)
    : std::runtime_error(text + " (win error code: " + std::to_string(code) + ")")
    , text_(text)
    , code_(code)
{
}
