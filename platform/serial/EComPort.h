#pragma once
// Failure of the serial port component: a fixed text naming the operation
// that failed, followed by " (win error code: N)" with the system's error
// number (errno).
//
// Threads: thrown and caught on the thread that called the component.
#include <stdexcept>
#include <string>

class EComPort : public std::runtime_error {
public:
    EComPort(const std::string& text, int code);

    const std::string& Text() const { return text_; }
    int Code() const { return code_; }

private:
    std::string text_;
    int code_;
};

// The fixed texts, one per failing operation.
namespace ComPortText {
inline constexpr const char* Open = "Unable to open com port";
inline constexpr const char* SetCommState = "SetCommState function failed";
inline constexpr const char* Purge = "PurgeComm function failed";
inline constexpr const char* Escape = "EscapeCommFunction function failed";
inline constexpr const char* Write = "WriteFile function failed";
inline constexpr const char* Read = "ReadFile function failed";
}
