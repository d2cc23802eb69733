#pragma once
// Where the channel port module reports what passes on the channels, for the
// capture and the logs: every block of received bytes, every byte written,
// changes of the control lines, breaks seen and sent, and each successful
// open. The main window's recording implements it; the module holds it
// without owning it and builds events only while Recording() is true.
//
// Threads: UI thread only. Record must not block: it queues the event.
#include "platform/record/RecordEvent.h"

class TChannelRecorder {
public:
    virtual ~TChannelRecorder() = default;

    virtual bool Recording() const = 0;
    virtual void Record(TRecordEvent event) = 0;
};
