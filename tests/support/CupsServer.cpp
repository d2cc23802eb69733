/*
 * Runs a private CUPS scheduler as a child process for print tests. Start writes two configuration
 * files into the temporary folder, launches cupsd on a free port, asks it with lpstat until it
 * answers and then adds the queue with lpadmin. Client runs those programs and points each of them
 * at this server. The job counts come from the text lpstat prints, and the destructor stops the
 * scheduler.
 */
#include "tests/support/CupsServer.h"

#include "tests/support/LoopbackPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

// cups-filters' driver of a PDF printer: its filter chain (pdftopdf) selects
// and orders pages as CUPS does for any printer.
constexpr const char* kPdfPrinterDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
// Limits a single wait, not the whole start: a client begun just before the deadline in Start can
// still use its own 10 seconds.
constexpr int kClientWaitMs = 10000;

// Looks in /usr/sbin as well, since the PATH of an ordinary user may lack the folder where cupsd
// and lpadmin are installed. The result is empty when neither search finds the program.
QString Program(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/sbin")});
}

bool WriteFile(const QString& path, const QString& text)
{
    // Compares with the length in UTF-8 bytes, not in characters, because write returns a byte
    // count, or -1 on failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

bool TCupsServer::Installed()
{
    return !Program("cupsd").isEmpty() && !Program("lpadmin").isEmpty() && !Program("lpstat").isEmpty()
           && QFile::exists(QString::fromLatin1(kPdfPrinterDriver));
}

// Each attempt picks a port anew. error_ keeps the text of a failed attempt even when a later one
// succeeds, so only ok_ tells the outcome.
TCupsServer::TCupsServer()
{
    // A port taken between FreeLoopbackPort and the scheduler's bind makes it fail: try again.
    for (int attempt = 0; attempt < 3 && !ok_; ++attempt)
        ok_ = Start();
}

// Stops the scheduler before the members are destroyed, because dir_ then removes the folder it
// writes into. It gets time to end by itself before it is killed.
TCupsServer::~TCupsServer()
{
    if (cupsd_.state() == QProcess::NotRunning)
        return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(kClientWaitMs)) {
        cupsd_.kill();
        cupsd_.waitForFinished(kClientWaitMs);
    }
}

bool TCupsServer::Start()
{
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
        return false;
    }
    port_ = FreeLoopbackPort();
    const QDir root(dir_.path());
    // Run as root, the scheduler runs its filters as another user, who must
    // reach the folders they write.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The permissions are added after mkpath, since the umask can withhold them from a newly made
    // folder.
    for (const char* folder : {"etc", "spool", "tmp", "cache", "run", "log", "out"}) {
        root.mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root.filePath(QString::fromLatin1(folder)),
                              QFile::permissions(root.filePath(QString::fromLatin1(folder))) | QFile::WriteOther
                                  | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup | QFile::ReadGroup
                                  | QFile::ExeGroup);
    }
    const QString at = dir_.path();
    // The policy demands no login for any operation, so lpadmin can add the queue without a
    // password prompt.
    const QString cupsd = QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                         "DefaultAuthType None\n"
                                         "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                         "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                         "</Policy>\n")
                              .arg(port_);
    const QString files = QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/run\nErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                         "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n")
                              .arg(at);
    if (!WriteFile(root.filePath(QStringLiteral("etc/cupsd.conf")), cupsd)
        || !WriteFile(root.filePath(QStringLiteral("etc/cups-files.conf")), files)) {
        error_ = "cannot write the configuration";
        return false;
    }
    // The scheduler ends with the test, also when the test is killed.
    cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.setStandardOutputFile(root.filePath(QStringLiteral("log/cupsd.out")));
    // With -f cupsd stays in the foreground, so cupsd_ follows the scheduler itself and not a
    // parent that exits at once.
    cupsd_.start(Program("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("etc/cupsd.conf")),
                                    QStringLiteral("-s"), root.filePath(QStringLiteral("etc/cups-files.conf"))});
    if (!cupsd_.waitForStarted(kClientWaitMs)) {
        error_ = "cannot start cupsd: " + cupsd_.errorString().toStdString();
        return false;
    }
    // A started process is not yet listening, hence the polling. The loop also ends as soon as
    // cupsd exits, for example because its port was taken.
    const QDeadlineTimer deadline(kClientWaitMs);
    bool running = false;
    while (!running && !deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
        running = Client(QStringLiteral("lpstat"), {QStringLiteral("-r")});
        if (!running)
            QThread::msleep(50);
    }
    if (!running) {
        error_ = "cupsd did not answer on 127.0.0.1:" + std::to_string(port_) + ": " + Log();
        // The next attempt starts the same QProcess again, so this run has to end first.
        cupsd_.kill();
        cupsd_.waitForFinished(kClientWaitMs);
        return false;
    }
    // After -p, the option -E enables the queue and makes it accept jobs; before it, -E would ask
    // for encryption.
    if (!Client(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), QString::fromLatin1(kQueue), QStringLiteral("-E"), QStringLiteral("-v"),
                 QStringLiteral("file://") + OutputFile(), QStringLiteral("-P"), QString::fromLatin1(kPdfPrinterDriver)})) {
        error_ = "lpadmin could not add the queue: " + Log();
        return false;
    }
    return true;
}

bool TCupsServer::Client(const QString& program, QStringList arguments, QString* output) const
{
    QProcess client;
    arguments.prepend(Server());
    arguments.prepend(QStringLiteral("-h"));
    client.start(Program(program.toLatin1().constData()), arguments);
    if (!client.waitForFinished(kClientWaitMs) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(client.readAllStandardOutput());
    return true;
}

// lpstat prints one line per job, so the lines that are not empty are the count; no output means
// 0.
int TCupsServer::CompletedJobs() const
{
    QString list;
    if (!Client(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"),
                                           QString::fromLatin1(kQueue)},
                &list))
        return -1;
    return static_cast<int>(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// A failed lpstat counts as -1 and is simply asked again. The deadline is checked between polls
// only, so a slow client can make the call last longer than timeoutMs.
bool TCupsServer::WaitForCompletedJobs(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QString pending;
        if (CompletedJobs() >= count
            && Client(QStringLiteral("lpstat"), {QStringLiteral("-o"), QString::fromLatin1(kQueue)}, &pending)
            && pending.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Joins what cupsd printed, both output and errors, with its own error log; a file that cannot be
// opened is skipped.
std::string TCupsServer::Log() const
{
    std::string log;
    for (const char* name : {"log/cupsd.out", "log/error_log"}) {
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            log += file.readAll().toStdString();
    }
    return log;
}
