#pragma once
// A pseudo-terminal pair the program makes when the port opens ("pty"): the
// port works the master side, and FarEnd names the slave (/dev/pts/N) that
// another program (a device simulator, a script) opens. The device keeps a
// slave descriptor of its own, so the far end may come and go without a
// hang-up; closing the port closes the pair. The slave starts raw (bytes
// pass unchanged, no echo). There are no modem lines and no breaks.
//
// The far end is for one program: it has kFarEndMode before it can be
// opened at all, so other users (and the group tty) cannot open it. The
// kernel does not stop the user's own programs (or root) from opening it
// more than once; their bytes then arrive interleaved.
//
// Threads and errors: as TComDevice.
#include "platform/serial/ComDevice.h"

class TPtyDevice final : public TComDevice {
public:
    static constexpr char kPath[] = "pty";
    // Failing step (DeviceKind.h): EINVAL, Open was given another path.
    static constexpr char kPathStep[] = "pty";
    // The far end's mode: read and write for its owner only.
    static constexpr mode_t kFarEndMode = 0600;

    ~TPtyDevice() override;

    TSysResult Open(const std::string& path) override;
    void Close() override;
    TSysResult Apply(const TRawLine& line, TRateReadBack& rate) override;
    TSysResult Purge() override;
    TSysResult SetOutput(TOutputLine line, bool on) override;
    TSysResult ReadInputs(TModemInputs& inputs) override;
    int PollHandle() const override { return master_; }
    TSysResult Read(std::uint8_t* buffer, std::size_t count) override;
    TSysResult Write(const std::uint8_t* buffer, std::size_t count) override;
    TSysResult WaitWritable(int timeoutMs) override;
    TReadForm ReadForm() const override { return TReadForm::Raw; }
    std::string FarEnd() const override { return farEnd_; }

private:
    TSysResult Fail(TSysResult r);

    int master_ = -1;
    int slave_ = -1;
    std::string farEnd_;
};
