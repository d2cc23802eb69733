#pragma once
// TCaptureLoader: reads a pcapng capture into a monitor model, a slice at a
// time from the event loop, so that the first rows show at once and the
// window answers while the rest is read. The file is read in pieces of
// kChunkBytes (never mapped: a file cut short meanwhile cannot hurt), each
// piece's whole blocks go to the model, and a block cut by the piece's end
// waits for the next piece.
//
// The end: the whole file read (Done, step End), or a block the file ends
// inside (Truncated: a capture whose writer was killed), or a block that
// cannot be read (Damaged) or a file that is no serial capture (Foreign);
// Problem() says why. Everything before that block is in the model.
//
// Threads: UI thread only. Errors: Open returns the reason a file cannot
// be read; a read error later ends the loading as Damaged.
#include "platform/record/PcapngReader.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMonitorModel;

class TCaptureLoader : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
    // A block larger than this is taken for damage.
    static constexpr std::size_t kMaxBlockBytes = std::size_t{64} << 20;
    static constexpr int kSliceMs = 10;

    // The model is not owned and must outlive the loader.
    TCaptureLoader(TMonitorModel& model, QObject* parent = nullptr);

    // Opens the file and clears the model; empty, or why it cannot be read.
    QString Open(const QString& path);
    // Reads for about budgetMs; false once the loading has ended.
    bool Step(int budgetMs);
    // Runs the steps from the event loop until the end (OnProgress after each).
    void Start();
    // Clears the model and reads the file again from its start.
    void Restart();

    bool Done() const { return done_; }
    TPcapngStep Result() const { return result_; }
    QString Problem() const { return problem_; }
    // How much of the file has been read, 0 to 1.
    double Progress() const;
    const QString& Path() const { return path_; }

    std::function<void()> OnProgress;

private:
    bool Refill();
    void Finish(TPcapngStep step, const QString& problem);

    TMonitorModel& model_;
    QString path_;
    QFile file_;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<TCaptureReader> reader_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t consumed_ = 0; // file bytes before buffer_
    bool atEof_ = false;
    bool done_ = true;
    TPcapngStep result_ = TPcapngStep::End;
    QString problem_;
    QTimer slices_;
};
