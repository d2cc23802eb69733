#pragma once
// A ser2net process of the test's own, on 127.0.0.1 and free ports, with a
// YAML configuration in a temporary folder: one device behind an RFC 2217
// (telnet) accepter and one behind a raw TCP accepter. The devices are
// paths the test owns (pseudo-terminal slaves); ser2net opens them when a
// client connects. It runs in the foreground (-n) without UUCP locks (-u)
// and never reads the system's configuration.
//
// Threads: the test's thread. Waits are bounded.
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <sys/types.h>

class TSer2Net {
public:
    // extraOptions: YAML lines added to both connections' options.
    TSer2Net(const std::string& rfc2217Device, const std::string& rawDevice, const std::string& extraOptions = {});
    ~TSer2Net();
    TSer2Net(const TSer2Net&) = delete;
    TSer2Net& operator=(const TSer2Net&) = delete;

    // Whether the ser2net program is on this machine at all.
    static bool Installed();

    bool Ok() const { return pid_ > 0; }
    // Why it did not start, and what it wrote.
    const std::string& Error() const { return error_; }
    std::string Log() const;

    std::string Rfc2217Url() const { return "rfc2217://127.0.0.1:" + std::to_string(rfcPort_); }
    std::string RawUrl() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }
    int Rfc2217Port() const { return rfcPort_; }
    int RawPort() const { return rawPort_; }

    // ser2net opens a device only once a client is in, and drops what comes
    // before: true once a probe byte the client sends (sendProbe, again every
    // 50 ms, for at most 5 s) arrives at the pseudo-terminal's master. Extra
    // probes are read away.
    static bool DeviceOpen(int master, const std::function<void()>& sendProbe);

    // Ends the process with SIGKILL (no chance to close anything itself).
    void Kill();

private:
    bool Start(const std::string& rfc2217Device, const std::string& rawDevice, const std::string& extraOptions);

    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int rfcPort_ = 0;
    int rawPort_ = 0;
    std::string error_;
};
