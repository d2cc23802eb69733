#pragma once
// TMonitorTap: the channel port module's recorder while the program runs: it
// shows every event to the live monitor's model, then hands it on to the
// capture and the logs (when they record). The module reads the stamps of
// every device read only while its recorder records, and the monitor always
// does.
//
// Threads: UI thread only.
#include "serial/ChannelRecorder.h"

class TMonitorModel;

class TMonitorTap final : public TChannelRecorder {
public:
    // Neither is owned; next may be null.
    TMonitorTap(TMonitorModel& model, TChannelRecorder* next)
        : model_(model)
        , next_(next)
    {
    }

    bool Recording() const override { return true; }
    void Record(TRecordEvent event) override;

private:
    TMonitorModel& model_;
    TChannelRecorder* next_;
};
