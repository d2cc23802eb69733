// The program itself, run as a child process beside a private INI file on
// the offscreen platform: ended by SIGTERM or SIGHUP it saves the session as
// a window close does and exits; a command-line name that names nothing is
// explained on standard error; temporaries of a killed run are cleared; an
// unknown option is refused in one line.
#include "tests/support/DeadProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZANDREL_PROGRAM
#error "ZANDREL_PROGRAM names the program under test"
#endif

namespace {

// True once the process has handlers for both SIGTERM and SIGHUP.
bool CatchesTermination(qint64 pid)
{
    // If the process is gone the file does not open, the loop reads nothing and the answer is
    // false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0)
            continue;
        // The mask is hexadecimal after the seven characters of "SigCgt:"; strtoull skips the tab
        // between them.
        const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
        // Signal n is bit n-1: SIGHUP (1) is 0x1 and SIGTERM (15) is 0x4000, so a mask holding
        // 0x4001 passes.
        const auto bit = [](int number) { return 1ULL << (number - 1); };
        return (caught & bit(SIGTERM)) != 0 && (caught & bit(SIGHUP)) != 0;
    }
    return false;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array; the checks on the
    // content then fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One run of the program: the arguments it starts with, the signal that ends it, and what the INI
// and standard error must hold afterwards.
struct EndCase {
    const char* title;
    QStringList arguments;
    int signalNumber;
    const char* section;   // the session saved
    const char* baud1;     // its Baud1 after the save
    bool explained;        // one "zandrel:" line on standard error
};

// GoogleTest finds this overload by argument-dependent lookup and shows the title in place of the
// struct's raw bytes.
void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.title;
}

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, SavesTheSessionAsAWindowCloseDoesAndExits)
{
    const EndCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("zandrel"));
    // The program is copied into the temporary folder so that it runs beside the INI written
    // below.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZANDREL_PROGRAM), program));
    ASSERT_TRUE(QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
    const QString ini = folder.filePath(QStringLiteral("Zandrel.ini"));
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "lab" has settings but is not listed: only a save lists it.
        file.write("[Sessions]\nother= \n[lab]\nBaud1=12\n");
    }
    // The leftover's name carries the id of a dead process; the run must remove it, which is
    // checked after the exit.
    const QString stale =
        folder.filePath(QStringLiteral(".Zandrel.ini.tmp-%1-0").arg(static_cast<long>(DeadProcessId())));
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locks")));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The lock folder is private as well, so the run shares no locks with other instances.
    environment.insert(QStringLiteral("ZANDREL_LOCK_DIR"), folder.filePath(QStringLiteral("locks")));
    run.setProcessEnvironment(environment);
    run.start(program, c.arguments);
    ASSERT_TRUE(run.waitForStarted(10000));
    // Up to 1000 checks 10 ms apart, about ten seconds. A signal sent before the handlers are in
    // place would kill the process by default, with nothing saved.
    for (int i = 0; i < 1000 && !CatchesTermination(run.processId()); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(CatchesTermination(run.processId()));
    ASSERT_EQ(::kill(static_cast<pid_t>(run.processId()), c.signalNumber), 0);
    ASSERT_TRUE(run.waitForFinished(30000));
    // A process killed by the signal itself would be reported as CrashExit, so this shows that the
    // handler led to an ordinary exit.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    const QByteArray saved = Read(ini);
    const QByteArray section = QByteArray(c.section);
    // The saved session is listed after the one already there, so existing entries keep their
    // place.
    EXPECT_TRUE(saved.startsWith("[Sessions]\nother= \n" + section + "= \n")) << saved.toStdString();
    const qsizetype sectionAt = saved.indexOf("[" + section + "]\n");
    // Without this stop, a missing section would give -1 and the search below would cover the
    // whole file.
    ASSERT_GE(sectionAt, 0) << saved.toStdString();
    EXPECT_TRUE(saved.mid(sectionAt).contains("\nBaud1=" + QByteArray(c.baud1) + "\n")) << saved.toStdString();
    // The INI written above has no Options section, so this one comes from the save.
    EXPECT_TRUE(saved.contains("[Options]\nHints=True\n"));
    EXPECT_FALSE(QFile::exists(stale));

    int explained = 0;
    // Only lines with the program's prefix count; other output on standard error is ignored.
    for (const QByteArray& line : run.readAllStandardError().split('\n'))
        explained += line.startsWith("zandrel: ") ? 1 : 0;
    EXPECT_EQ(explained, c.explained ? 1 : 0);
}

// "lab" and "lab.ses" both lead to the section lab, whose Baud1 of 12 must survive the save. "."
// and "dir/" name no session, so the save goes to noname with Baud1 6 and one explanation is
// expected. Each group is run with both signals.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnd,
    ::testing::Values(EndCase{"SIGTERM", {"lab"}, SIGTERM, "lab", "12", false},
                      EndCase{"SIGHUP", {"lab.ses"}, SIGHUP, "lab", "12", false},
                      EndCase{"a dot names nothing", {"."}, SIGTERM, "noname", "6", true},
                      EndCase{"a folder names nothing", {"dir/"}, SIGHUP, "noname", "6", true}));

TEST(ProgramStart, AnUnknownOptionIsOnePrefixedLineAndExitCodeTwo)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(ZANDREL_PROGRAM), {QStringLiteral("--bogus")});
    // No signal is sent here: the program has to end by itself within 30 seconds.
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 2);
    // The whole of standard error is compared, so even one extra line fails the test.
    EXPECT_EQ(run.readAllStandardError().toStdString(), "zandrel: unknown option '--bogus' (see zandrel --help)\n");
    EXPECT_TRUE(run.readAllStandardOutput().isEmpty());
}

} // namespace
