#pragma once
// The bytes one channel has been given to send and its port has not yet
// taken, in the order they were given. Send writes at once what the port
// takes without waiting; the rest waits here and is written every
// kRetryMs, never by waiting inside the event loop, so the window keeps
// answering and later bytes never overtake earlier ones.
//
// Threads: UI thread only (the retry is a timer of that thread).
// Errors: a failing write drops every waiting byte and raises OnFailed once;
// nothing is raised to the caller of Send. Drop (the port is closing) ends
// the waiting without a word and says how many bytes it dropped.
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class TComPortN;

class TTransmitQueue final : public QObject {
public:
    static constexpr int kRetryMs = 20;

    // port must outlive the queue.
    TTransmitQueue(TComPortN& port, QObject* parent = nullptr);

    void Send(std::uint8_t b);
    // The bytes in order, as one Send each would queue them, written in one go.
    void Send(const std::uint8_t* bytes, std::size_t count);
    std::size_t Waiting() const { return pending_.size() - head_; }
    std::size_t Drop();

    // Bytes the port took, in order.
    std::function<void(const std::uint8_t* bytes, std::size_t count)> OnSent;
    // The write failed; the bytes that waited are gone.
    std::function<void(const std::exception& error)> OnFailed;

private:
    void Drain();

    TComPortN& port_;
    std::vector<std::uint8_t> pending_;
    std::size_t head_ = 0;   // the first byte of pending_ still to go
    QTimer retry_;
};
