#pragma once
// A pseudo-terminal pair for tests of serial code: the slave's path is what a
// port opens, the test drives the master. A second slave descriptor (the
// observer) is opened first, so the test can read the slave's settings even
// after the port has taken it for exclusive use; the test never reads data
// from it.
//
// Threads: the test's thread. Waits are bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    bool Ok() const { return master_ >= 0 && observer_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    int Observer() const { return observer_; }

    // Writes all bytes to the master; false when they did not go within timeoutMs.
    bool WriteMaster(const std::vector<std::uint8_t>& bytes, int timeoutMs = 5000);
    // Reads from the master until count bytes came or timeoutMs passed.
    std::vector<std::uint8_t> ReadMaster(std::size_t count, int timeoutMs = 5000);
    // Closes the master: the slave hangs up.
    void CloseMaster();
    // Closes the observer, so that closing the master leaves no slave open
    // but the port's.
    void CloseObserver();

private:
    int master_ = -1;
    int observer_ = -1;
    std::string slavePath_;
};
