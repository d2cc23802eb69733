// Capture and log files written by their writer thread: read back by tshark
// (both interfaces, every byte in order with direction, stamps and events),
// the bounded queue, appending and replacing, and a full disk.
#include "platform/record/RecordFile.h"

#include "platform/record/LogFormat.h"
#include "platform/record/PcapngFormat.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Tshark.h"
#include "tests/support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using TEventPtr = TRecordFile::TEventPtr;

// The two clocks have different digits after the point (.123456 and .000123), so a mix-up of the
// wall and monotonic stamps shows in the expected rows.
constexpr std::int64_t kBaseUs = 1797807662123456;   // 2026-12-20 23:01:02.123456 UTC
constexpr std::int64_t kBaseMonoNs = 5000000123000;

// Moves both clocks by the same offset: 17 gives .123473 on the wall clock and 5000.000140 on the
// monotonic one. The event is shared because Push takes a TEventPtr.
TEventPtr Event(int channel, TRecordKind kind, std::int64_t offsetUs, Bytes bytes = {},
                TLineStates lines = {})
{
    auto e = std::make_shared<TRecordEvent>();
    e->Channel = channel;
    e->Kind = kind;
    e->Stamp = {kBaseUs + offsetUs, kBaseMonoNs + offsetUs * 1000};
    e->Bytes = std::move(bytes);
    e->Lines = lines;
    return e;
}

// No stamp is set, since an open appears in the rows by its interface's name and description and
// not as a packet.
TEventPtr Opened(int channel, std::string port, std::string device)
{
    auto e = std::make_shared<TRecordEvent>();
    e->Channel = channel;
    e->Kind = TRecordKind::Opened;
    e->Port = std::move(port);
    e->Device = std::move(device);
    return e;
}

// Lower case and without separators, to match the way tshark prints data.data: 0x41 0x42 0xFF
// becomes "4142ff".
std::string Hex(const Bytes& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0F]);
    }
    return text;
}

// A file that cannot be opened gives the same result as an empty one, so callers have to compare
// with content that is not empty.
Bytes FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return {all.begin(), all.end()};
}

class RecordFileTest : public ::testing::Test {
protected:
    // Failures to open come back through error, while failures of later writes go to the callback
    // and are gathered in failures_. The expectation here does not stop the test, so a null file
    // can be returned.
    std::unique_ptr<TRecordFile> Open(const QString& name, std::unique_ptr<TRecordFormat> format,
                                      TRecordFile::TMode mode = TRecordFile::TMode::Replace)
    {
        TSysResult error;
        auto file = TRecordFile::Open(Path(name).toStdString(), mode, std::move(format), &context_,
                                      [this](const TSysResult& failure) { failures_.push_back(failure); },
                                      error);
        EXPECT_TRUE(file) << "open failed: " << error.Error;
        return file;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Lets queued reports of the writer thread arrive; call it once that
    // thread has ended (Finish), so that they are all there is.
    void Settle() { ASSERT_TRUE(RunPostedEvents()); }

    QTemporaryDir dir_;
    QObject context_;
    std::vector<TSysResult> failures_;
};

TEST_F(RecordFileTest, TsharkReadsBothChannelsWithEveryByteInOrderWithDirectionStampAndEvent)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    // More than one packet may hold, so this single event has to come out as two.
    Bytes big(70000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    // Three of the ten events are opens and give no row. The other seven give eight rows, because
    // the big one is split. An empty device reads as "not connected", and the second open of
    // channel 2 gives later packets a new interface name.
    const std::vector<TEventPtr> events = {
        Opened(1, "COM1", "/dev/ttyUSB0"),
        Opened(2, "COM2", ""),
        Event(1, TRecordKind::Received, 0, {0x41, 0x42, 0xFF}),
        Event(2, TRecordKind::Sent, 17, {0x0D}),
        Event(1, TRecordKind::LineChange, 1000000, {}, {true, false, true, false}),
        Event(2, TRecordKind::BreakReceived, 2000000, {}, {false, true, false, true}),
        Event(1, TRecordKind::BreakSent, 2500000, {}, {true, false, true, false}),
        Event(1, TRecordKind::OutputChange, 2600000, {}, {true, false, false, true}),
        Opened(2, "COM2", "/dev/pts/7"),
        Event(2, TRecordKind::Received, 3000000, big),
    };
    auto file = Open("both.pcapng", std::make_unique<TPcapngFormat>());
    for (const TEventPtr& e : events)
        ASSERT_TRUE(file->Push(e));
    // Finish has to come before tshark runs: until then the writer thread may still have events to
    // write.
    EXPECT_TRUE(file->Finish().Ok());

    // Both break kinds share event 0x09 and both line changes share 0x00, so only the direction
    // column tells received from sent there: 1 is inbound, 2 outbound.
    const auto rows = TsharkFields(Path("both.pcapng"),
                                   {"frame.interface_name", "frame.interface_description",
                                    "frame.packet_flags_direction", "frame.time_epoch", "rtacser.eventtype",
                                    "rtacser.cts", "rtacser.dsr", "rtacser.dtr", "rtacser.rts",
                                    "rtacser.timestamp", "data.data"});
    // name, description, direction, wall stamp, event, CTS DSR DTR RTS, monotonic stamp, bytes
    const std::vector<std::vector<std::string>> expected = {
        {"COM1 /dev/ttyUSB0", "channel 1: COM1 on /dev/ttyUSB0", "0x00000001", "1797807662.123456000", "0x04",
         "0", "0", "0", "0", "5000.000123000", "4142ff"},
        {"COM2 not connected", "channel 2: COM2 on not connected", "0x00000002", "1797807662.123473000", "0x03",
         "0", "0", "0", "0", "5000.000140000", "0d"},
        {"COM1 /dev/ttyUSB0", "channel 1: COM1 on /dev/ttyUSB0", "0x00000001", "1797807663.123456000", "0x00",
         "1", "0", "1", "0", "5001.000123000", ""},
        {"COM2 not connected", "channel 2: COM2 on not connected", "0x00000001", "1797807664.123456000", "0x09",
         "0", "1", "0", "1", "5002.000123000", ""},
        {"COM1 /dev/ttyUSB0", "channel 1: COM1 on /dev/ttyUSB0", "0x00000002", "1797807664.623456000", "0x09",
         "1", "0", "1", "0", "5002.500123000", ""},
        {"COM1 /dev/ttyUSB0", "channel 1: COM1 on /dev/ttyUSB0", "0x00000002", "1797807664.723456000", "0x00",
         "1", "0", "0", "1", "5002.600123000", ""},
        {"COM2 /dev/pts/7", "channel 2: COM2 on /dev/pts/7", "0x00000001", "1797807665.123456000", "0x04", "0",
         "0", "0", "0", "5003.000123000", Hex(Bytes(big.begin(), big.begin() + Pcapng::kMaxPayload))},
        {"COM2 /dev/pts/7", "channel 2: COM2 on /dev/pts/7", "0x00000001", "1797807665.123456000", "0x04", "0",
         "0", "0", "0", "5003.000123000", Hex(Bytes(big.begin() + Pcapng::kMaxPayload, big.end()))},
    };
    // Must stop the test on a mismatch, as the loop indexes both lists with the same number.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "packet " << i + 1;
}

TEST_F(RecordFileTest, ReadsPassedTogetherAreAPacketEachWithTheirStamps)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    // Copied into an event of its own so that Reads can be filled in before the push.
    auto e = std::make_shared<TRecordEvent>(*Event(1, TRecordKind::Received, 0, {1, 2, 3, 4, 5}));
    // The lengths 2 and 3 split the five bytes. The packets carry 5 and 900 microseconds (.123461
    // and .124356), and the event's own stamp appears in neither.
    e->Reads = {{2, {kBaseUs + 5, kBaseMonoNs + 5000}}, {3, {kBaseUs + 900, kBaseMonoNs + 900000}}};
    auto file = Open("reads.pcapng", std::make_unique<TPcapngFormat>());
    ASSERT_TRUE(file->Push(e));
    EXPECT_TRUE(file->Finish().Ok());
    const auto rows = TsharkFields(Path("reads.pcapng"), {"frame.time_epoch", "rtacser.timestamp", "data.data"});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"1797807662.123461000", "5000.000128000", "0102"},
                        {"1797807662.124356000", "5000.001023000", "030405"},
                    }));
}

// A format whose encoding waits until the test lets it go on, so that the
// queue fills.
class TGate {
public:
    // The condition is checked before sleeping and after each wake-up, so a gate that is already
    // open lets the caller through at once and a spurious wake-up does not.
    void Wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return open_; });
    }
    void Open()
    {
        {
            // The flag changes under the mutex, otherwise a waiter could check it, miss the
            // notification and sleep on. The gate is never closed again, so one call releases all
            // later encodes as well.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Wraps another format and holds its events back. The gate is kept by reference and must outlive
// the file that owns this format, so the tests declare the gate first.
class TGatedFormat final : public TRecordFormat {
public:
    explicit TGatedFormat(TGate& gate, std::unique_ptr<TRecordFormat> inner = std::make_unique<TRawLogFormat>())
        : gate_(gate)
        , inner_(std::move(inner))
    {
    }
    // Not held back, so writing the header cannot block while the gate is shut; only events wait.
    void Header(std::vector<std::uint8_t>& out) override { inner_->Header(out); }
    void Encode(const TRecordEvent& event, std::vector<std::uint8_t>& out) override
    {
        gate_.Wait();
        inner_->Encode(event, out);
    }

private:
    TGate& gate_;
    std::unique_ptr<TRecordFormat> inner_;
};

TEST_F(RecordFileTest, FullQueueRefusesTheEventAndKeepsEveryQueuedOne)
{
    TGate gate;
    // With the gate shut the writer thread cannot encode anything, so pushed events pile up until
    // the queue refuses one.
    auto file = Open("queue.raw", std::make_unique<TGatedFormat>(gate));
    const std::size_t chunk = 1024 * 1024;
    Bytes expected;
    std::size_t accepted = 0;
    // The limit of 200 only keeps the loop finite; the check below makes sure that a refusal ended
    // it.
    for (std::size_t i = 0; i < 200; ++i) {
        // Each chunk is filled with its own number. Below 200 these fit in a byte and differ, so a
        // lost, doubled or swapped chunk changes the file.
        Bytes bytes(chunk, static_cast<std::uint8_t>(i));
        if (!file->Push(Event(1, TRecordKind::Received, 0, bytes)))
            break;
        // Reached only for accepted events, so the refused one is not expected in the file.
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        ++accepted;
    }
    // The writer thread may hold the first event while it waits at the gate.
    EXPECT_GE(accepted, TRecordFile::kQueueBytes / (chunk + TRecordFile::kEventCost) - 1);
    EXPECT_LT(accepted, 200u);
    // Has to come before Finish, which would otherwise wait for a writer thread that is itself
    // waiting at the gate.
    gate.Open();
    EXPECT_TRUE(file->Finish().Ok());
    // Compared as a plain truth value: a mismatch then does not print megabytes of bytes.
    EXPECT_TRUE(FileBytes(Path("queue.raw")) == expected);
}

TEST_F(RecordFileTest, AppendKeepsWhatTheFileHeldAndReplaceDropsIt)
{
    for (const auto mode : {TRecordFile::TMode::Append, TRecordFile::TMode::Replace}) {
        // The old content is written anew for each mode, so the Replace round does not start from
        // what the Append round left.
        QFile old(Path("log.raw"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old;");
        old.close();
        auto file = Open("log.raw", std::make_unique<TRawLogFormat>(), mode);
        ASSERT_TRUE(file->Push(Event(1, TRecordKind::Received, 0, {'n', 'e', 'w'})));
        EXPECT_TRUE(file->Finish().Ok());
        const Bytes got = FileBytes(Path("log.raw"));
        EXPECT_EQ(std::string(got.begin(), got.end()), mode == TRecordFile::TMode::Append ? "old;new" : "new");
    }
}

TEST_F(RecordFileTest, AppendToAnEmptyCaptureStillWritesTheSectionHeader)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    // Leaves a file of zero bytes. Appending normally follows an existing header, but here there
    // is none, and without one tshark could not read the packet.
    QFile(Path("empty.pcapng")).open(QIODevice::WriteOnly);
    auto file = Open("empty.pcapng", std::make_unique<TPcapngFormat>(), TRecordFile::TMode::Append);
    // No open was pushed before, so the packet also needs an interface description that did not
    // come from an Opened event.
    ASSERT_TRUE(file->Push(Event(1, TRecordKind::Received, 0, {1, 2, 3})));
    EXPECT_TRUE(file->Finish().Ok());
    const auto rows = TsharkFields(Path("empty.pcapng"), {"data.data"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "010203");
}

TEST_F(RecordFileTest, FullDiskStopsWithOneReportAndLeavesAValidCaptureOfWholeBlocks)
{
    ASSERT_TRUE(TsharkAvailable()) << kTsharkMissing;
    // 300 events of 1000 bytes are about three times as much, so the limit is certain to be met,
    // and far from the first block.
    const std::size_t limit = 100000;
    std::size_t pushed = 0;
    {
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.Active());
        // Every block is queued before the writer thread writes any, so that
        // the failure cannot refuse one of them.
        TGate gate;
        // Declared after the gate and so destroyed before it, which keeps the format's reference
        // valid. The file and the limit both end with this scope, before tshark is run.
        auto file = Open("full.pcapng", std::make_unique<TGatedFormat>(gate, std::make_unique<TPcapngFormat>()));
        // Blocks of 1000 bytes in writes of 1 MiB: the write that meets the
        // limit goes out in part.
        for (int i = 0; i < 300 && file->Push(Event(1 + i % 2, TRecordKind::Received, i, Bytes(1000, std::uint8_t(i))));
             ++i)
            ++pushed;
        // Opened before the assertion, because a failed one leaves the test at once and would
        // leave the writer thread waiting.
        gate.Open();
        ASSERT_EQ(pushed, 300u);
        // The writer thread reports the failure to this thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !failures_.empty(); }, 5000));
        // Finish returns the same failure that the callback reported. It is EFBIG and not ENOSPC
        // because a limit on the file's size stands in for the full disk. After the failure no
        // further event is accepted.
        const TSysResult failure = file->Finish();
        EXPECT_EQ(failure.Error, EFBIG);
        EXPECT_FALSE(file->Push(Event(1, TRecordKind::Received, 0, {1})));
    }
    Settle();
    // The many blocks behind the failed one, Finish and the refused push must not add reports of
    // their own.
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0].Error, EFBIG);
    EXPECT_STREQ(failures_[0].Call, "write");

    const QFileInfo info(Path("full.pcapng"));
    // The write that met the limit may have stored part of a block. The file can be shorter than
    // the limit, since that part must not remain.
    EXPECT_LE(info.size(), qint64(limit));
    const auto rows = TsharkFields(Path("full.pcapng"), {"frame.interface_id", "data.data"});
    // A block takes at least 1044 bytes (32 of frame, 12 of serial header, 1000 of data), so at
    // most 95 fit. More than 50 shows that whole blocks of the partial write were kept.
    ASSERT_GT(rows.size(), 50u);
    ASSERT_LT(rows.size(), pushed);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Channels 1 and 2 took turns from the first push, so row i belongs to interface i % 2 and
        // holds the byte value i. This shows that the kept blocks are the first ones, without a
        // gap.
        EXPECT_EQ(rows[i][0], std::to_string(i % 2)) << i;
        EXPECT_EQ(rows[i][1], Hex(Bytes(1000, std::uint8_t(i)))) << i;
    }
}

// What another user may plant at the chosen path: the file is never opened
// through a link, also not a dangling one, and only a regular file is
// written (a device such as /dev/full, a FIFO, a folder are refused at once;
// a FIFO is not waited on). Nothing behind the path is touched.
TEST_F(RecordFileTest, ALinkOrAnythingButARegularFileAtThePathIsRefusedAndLeftAlone)
{
    const QString target = Path("victim");
    // The plant function runs before each single open, so it runs twice per case and has to cope
    // with what its first run left in the folder.
    struct Case {
        const char* title;
        std::function<QString()> plant; // returns the path to open
        const char* step;
        int error;
    };
    const auto writeVictim = [&] {
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("keep me");
    };
    // Shared by the two FIFO cases, whose order matters: the first opens the read end and keeps
    // it, the second closes it and uses the same FIFO again.
    int reader = -1;
    // The step tells where the refusal happens. A device, or a FIFO with a reader, can be opened
    // and is turned down by its type; a folder and a FIFO without a reader already fail in open.
    const Case cases[] = {
        {"a link to an existing file",
         [&] {
             writeVictim();
             // symlink fails if the name exists, as it does in the second mode.
             QFile::remove(Path("link.pcapng"));
             EXPECT_EQ(::symlink(target.toLocal8Bit().constData(), Path("link.pcapng").toLocal8Bit().constData()),
                       0);
             return Path("link.pcapng");
         },
         TRecordFile::kLinkStep, ELOOP},
        {"a dangling link",
         [&] {
             // The case before left this file in place; it has to go for the link to dangle.
             QFile::remove(target);
             QFile::remove(Path("dangling.pcapng"));
             EXPECT_EQ(
                 ::symlink(target.toLocal8Bit().constData(), Path("dangling.pcapng").toLocal8Bit().constData()),
                 0);
             return Path("dangling.pcapng");
         },
         TRecordFile::kLinkStep, ELOOP},
        {"a FIFO with a reader",
         [&] {
             if (!QFileInfo::exists(Path("fifo"))) {
                 EXPECT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
             }
             // O_NONBLOCK lets the read end open without waiting for a writer. With a reader
             // present, opening for writing can succeed, which leads to the check of the file
             // type.
             if (reader < 0)
                 reader = ::open(Path("fifo").toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
             EXPECT_GE(reader, 0);
             return Path("fifo");
         },
         TRecordFile::kNotRegularStep, EINVAL},
        {"a FIFO without a reader",
         [&] {
             // With no reader left, a non-blocking open for writing gives ENXIO at once, where a
             // blocking one would wait.
             if (reader >= 0)
                 ::close(reader);
             reader = -1;
             return Path("fifo");
         },
         "open", ENXIO},
        {"a device", [] { return QStringLiteral("/dev/full"); }, TRecordFile::kNotRegularStep, EINVAL},
        {"a folder", [&] { return dir_.path(); }, "open", EISDIR},
    };
    for (const Case& c : cases) {
        for (const auto mode : {TRecordFile::TMode::Replace, TRecordFile::TMode::Append}) {
            SCOPED_TRACE(std::string(c.title) + (mode == TRecordFile::TMode::Append ? ", append" : ", replace"));
            const QString path = c.plant();
            TSysResult error;
            // Called directly and not through the fixture's Open, which expects success. The
            // callback is empty because the failure comes back in error.
            auto file = TRecordFile::Open(path.toStdString(), mode, std::make_unique<TRawLogFormat>(), &context_,
                                          {}, error);
            EXPECT_FALSE(file);
            EXPECT_STREQ(error.Call, c.step);
            EXPECT_EQ(error.Error, c.error);
            EXPECT_FALSE(DescribeRecordFailure(error).empty());
        }
        if (std::string(c.title) == "a link to an existing file") {
            const Bytes kept = FileBytes(target);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me") << "the link's target is not touched";
        }
        if (std::string(c.title) == "a dangling link") {
            // An open that followed the link with the right to create files would have made the
            // target.
            EXPECT_FALSE(QFile::exists(target)) << "nothing is made where the link points";
        }
    }
    if (reader >= 0)
        ::close(reader);
    // The two steps of the record file's own have a text of their own; other failures are
    // described by the system's text for the error number, as ENOENT shows.
    EXPECT_EQ(DescribeRecordFailure(SysFailure(TRecordFile::kLinkStep, ELOOP)),
              "it is a symbolic link, which is not followed");
    EXPECT_EQ(DescribeRecordFailure(SysFailure(TRecordFile::kNotRegularStep, EINVAL)), "it is not a regular file");
    EXPECT_EQ(DescribeRecordFailure(SysFailure("open", ENOENT)), "No such file or directory");
}

// A new file is made; an existing regular file is opened (see also
// AppendKeepsWhatTheFileHeldAndReplaceDropsIt).
TEST_F(RecordFileTest, ANewFileIsMadeAndAnExistingRegularOneOpened)
{
    for (const auto mode : {TRecordFile::TMode::Replace, TRecordFile::TMode::Append}) {
        // Removed in each round, so that both modes have to make the file; Append too must not
        // depend on one being there.
        QFile::remove(Path("new.raw"));
        auto file = Open("new.raw", std::make_unique<TRawLogFormat>(), mode);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Push(Event(1, TRecordKind::Received, 0, {'a'})));
        EXPECT_TRUE(file->Finish().Ok());
        const Bytes got = FileBytes(Path("new.raw"));
        EXPECT_EQ(std::string(got.begin(), got.end()), "a");
    }
}

TEST_F(RecordFileTest, FileThatCannotBeOpenedGivesTheError)
{
    TSysResult error;
    // Only the last part of a path is created, so the missing folders make open fail with ENOENT.
    // The result is null and the error names the call.
    auto file = TRecordFile::Open(Path("no/such/folder/x.log").toStdString(), TRecordFile::TMode::Replace,
                                  std::make_unique<TTextLogFormat>(), &context_, {}, error);
    EXPECT_FALSE(file);
    EXPECT_EQ(error.Error, ENOENT);
    EXPECT_STREQ(error.Call, "open");
}

} // namespace
