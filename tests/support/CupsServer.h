#pragma once
// A CUPS scheduler of the test's own, on 127.0.0.1 and a free port, with
// every folder it writes in a temporary folder, and one queue (kQueue) that
// prints through CUPS's PDF filter (which applies the "page-ranges" and
// "page-set" job options, as a real queue does) into a PDF file of that
// folder. libcups finds it through CUPS_SERVER (Server()), which must be set
// before the process first asks CUPS anything. It never reads the system's
// configuration.
//
// Threads: the test's thread. Waits are bounded.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

class TCupsServer {
public:
    static constexpr const char* kQueue = "zandrel-test";

    // Whether cupsd, lpadmin, lpstat and the PDF printer's driver are on
    // this machine.
    static bool Installed();

    TCupsServer();
    ~TCupsServer();
    TCupsServer(const TCupsServer&) = delete;
    TCupsServer& operator=(const TCupsServer&) = delete;

    bool Ok() const { return ok_; }
    // Why it did not start, with what the scheduler wrote.
    const std::string& Error() const { return error_; }
    // "127.0.0.1:port", for CUPS_SERVER.
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Where the queue writes each job (the last one replaces the one before).
    QString OutputFile() const { return dir_.filePath(QStringLiteral("out/job.pdf")); }

    // Jobs the queue has finished so far; -1 when lpstat cannot tell.
    int CompletedJobs() const;
    // Waits until the queue has finished `count` jobs and holds no other.
    bool WaitForCompletedJobs(int count, int timeoutMs) const;

private:
    bool Start();
    // Runs a CUPS client program against the server; its standard output, or
    // nothing when it fails.
    bool Client(const QString& program, QStringList arguments, QString* output = nullptr) const;
    std::string Log() const;

    QTemporaryDir dir_;
    QProcess cupsd_;
    int port_ = 0;
    bool ok_ = false;
    std::string error_;
};
