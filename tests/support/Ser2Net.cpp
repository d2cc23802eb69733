/*
 * Runs a ser2net process that offers one serial device over RFC 2217 and another over raw TCP,
 * each on its own loopback port. Start writes the configuration into a temporary folder, spawns
 * the program and waits until that very process listens on both ports; the constructor repeats
 * this up to three times. The pid is kept only after success, and Kill, also called by the
 * destructor, ends and reaps the process. DeviceOpen then finds out whether bytes sent by a client
 * reach the pseudo-terminal's master.
 */
#include "tests/support/Ser2Net.h"

#include "tests/support/LoopbackPort.h"

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kProgram = "ser2net";

// Whether process pid listens on 127.0.0.1:port: the port's socket in LISTEN
// state, from /proc/net/tcp (no probe connection, which ser2net would take
// as a client), is one of the process's open files. Another process's
// listener on the port (taken after FreeLoopbackPort) does not count.
bool Listening(int port, pid_t pid)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[32];
    // The table shows the address as a little-endian hexadecimal word, the port in plain
    // hexadecimal: port 8080 gives 0100007F:1F90.
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::string inode;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (local == wanted && state == "0A")
            break;
        // Leaves the inode empty when no row matches; only the break above keeps one.
        inode.clear();
    }
    if (inode.empty())
        return false;
    const std::string socket = "socket:[" + inode + "]";
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    // With the error code, a process that is already gone gives an empty listing instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(fds, error))
        if (std::filesystem::read_symlink(entry.path(), error).string() == socket)
            return true;
    return false;
}

std::string Connection(const char* alias, const std::string& accepter, const std::string& device,
                       const std::string& extraOptions)
{
    // The extra options land directly under kickolduser, so they need the same indentation of six
    // spaces to belong to the options map.
    return std::string("connection: &") + alias + "\n    accepter: " + accepter + "\n    connector: serialdev,"
        + device + ",9600n81,local\n    options:\n      kickolduser: true\n" + extraOptions;
}

}

bool TSer2Net::Installed()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/sbin:/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (::access((dir + "/" + kProgram).c_str(), X_OK) == 0)
            return true;
    return ::access((std::string("/usr/sbin/") + kProgram).c_str(), X_OK) == 0;
}

TSer2Net::TSer2Net(const std::string& rfc2217Device, const std::string& rawDevice, const std::string& extraOptions)
{
    // A port taken between FreeLoopbackPort and ser2net's bind makes it fail: try again.
    for (int attempt = 0; attempt < 3 && !Ok(); ++attempt)
        Start(rfc2217Device, rawDevice, extraOptions);
}

TSer2Net::~TSer2Net() { Kill(); }

bool TSer2Net::Start(const std::string& rfc2217Device, const std::string& rawDevice, const std::string& extraOptions)
{
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return false;
    }
    // Chosen anew on each attempt, so a port lost to another process is not tried again on
    // purpose.
    rfcPort_ = FreeLoopbackPort();
    rawPort_ = FreeLoopbackPort();
    const std::string config = dir_.filePath("ser2net.yaml").toStdString();
    {
        // The block closes the stream, so the whole configuration is on disk before ser2net reads
        // it.
        std::ofstream out(config);
        out << "%YAML 1.1\n---\n"
            << Connection("rfc", "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(rfcPort_), rfc2217Device,
                          extraOptions)
            << "\n"
            << Connection("raw", "tcp,127.0.0.1," + std::to_string(rawPort_), rawDevice, extraOptions);
    }
    const std::string pidFile = dir_.filePath("ser2net.pid").toStdString();
    const std::string log = dir_.filePath("ser2net.log").toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 must be opened before it is copied to 2. Appending keeps the output of earlier
    // attempts in the log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // With -n ser2net stays in the foreground, so the spawned pid remains the one to watch and
    // kill; -u turns off UUCP lock files.
    std::vector<std::string> args = {kProgram, "-n", "-u", "-c", config, "-P", pidFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, kProgram, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so rc is used rather than errno.
        error_ = std::string("cannot start ser2net: ") + std::strerror(rc);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // This call also reaps the process, and pid_ stays unset, so Kill has nothing left to do.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            error_ = "ser2net ended at start: " + Log();
            return false;
        }
        // One port is not enough: a client of the other could still be refused.
        if (Listening(rfcPort_, pid) && Listening(rawPort_, pid)) {
            pid_ = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    error_ = "ser2net did not listen: " + Log();
    return false;
}

std::string TSer2Net::Log() const
{
    QFile file(dir_.filePath("ser2net.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool TSer2Net::DeviceOpen(int master, const std::function<void()>& sendProbe)
{
    std::uint8_t sink[256];
    bool arrived = false;
    // Bytes sent before the device is open may be lost, so the probe is repeated, up to 100 times
    // with 50 ms each: about 5 seconds when nothing arrives.
    for (int attempt = 0; attempt < 100 && !arrived; ++attempt) {
        sendProbe();
        struct pollfd p {master, POLLIN, 0};
        arrived = ::poll(&p, 1, 50) == 1 && ::read(master, sink, sizeof sink) > 0;
    }
    // Reads away the rest of the probes until the line is quiet for 100 ms, so they do not mix
    // with the test's own data.
    for (struct pollfd p {master, POLLIN, 0}; arrived && ::poll(&p, 1, 100) == 1;)
        if (::read(master, sink, sizeof sink) <= 0)
            break;
    return arrived;
}

void TSer2Net::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Keeps a second call from signalling a pid that has been reaped and may belong to another
    // process.
    pid_ = -1;
}
