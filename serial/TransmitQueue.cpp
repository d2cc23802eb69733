#include "serial/TransmitQueue.h"

#include "platform/serial/ComPortN.h"
#include "platform/serial/EComPort.h"

namespace {

// Bytes already written are cut off the front once they are this many and
// more than half of the buffer.
constexpr std::size_t kCompactBytes = 4096;

}

TTransmitQueue::TTransmitQueue(TComPortN& port, QObject* parent)
    : QObject(parent)
    , port_(port)
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] { Drain(); });
}

void TTransmitQueue::Send(std::uint8_t b)
{
    pending_.push_back(b);
    // While bytes wait, the new one goes behind them with the next retry.
    if (!retry_.isActive())
        Drain();
}

void TTransmitQueue::Send(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    pending_.insert(pending_.end(), bytes, bytes + count);
    if (!retry_.isActive())
        Drain();
}

std::size_t TTransmitQueue::Drop()
{
    const std::size_t dropped = Waiting();
    retry_.stop();
    pending_.clear();
    head_ = 0;
    return dropped;
}

void TTransmitQueue::Drain()
{
    while (Waiting() > 0) {
        std::size_t taken = 0;
        try {
            taken = port_.WriteNow(pending_.data() + head_, Waiting());
        } catch (const EComPort& error) {
            Drop();
            if (OnFailed)
                OnFailed(error);
            return;
        }
        if (taken == 0) {
            retry_.start();
            return;
        }
        // OnSent must not touch this queue; the bytes stay valid meanwhile.
        if (OnSent)
            OnSent(pending_.data() + head_, taken);
        head_ += taken;
        if (head_ >= kCompactBytes && head_ * 2 >= pending_.size()) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }
    retry_.stop();
    pending_.clear();
    head_ = 0;
}
