/*
 * Adds each event to the model before moving it onward.
 */
#include "app/monitor/MonitorTap.h"

#include "app/monitor/MonitorModel.h"

void TMonitorTap::Record(TRecordEvent event)
{
    model_.Add(event);
    if (next_ && next_->Recording())
        next_->Record(std::move(event));
}
