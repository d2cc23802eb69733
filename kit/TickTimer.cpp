/*
 * Keeps a list of callbacks and runs the due ones each time TickTimerProc is called. All state
 * sits in one Service object, and the list is created by the first Add call. TickTimerProc
 * advances the tick count and blink phase first and then passes each entry to Visit, which decides
 * whether it is due. Callers hold only an Id, which is looked up in the list on each use.
 */
#include "kit/TickTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TTickEntry {
    bool Busy = false;
    bool Enabled = false;
    int Id = 0;
    std::uint16_t Interval = 0; // reload ticks, or the phase slot of a blink entry
    // Ticks left until an interval entry runs; blink entries compare their slot instead.
    std::uint16_t Countdown = 0;
    TTickEvent Callback;
    bool Blink = false;
};

// Both the tick count and the blink slots wrap at this value, so each slot comes up once per
// cycle.
constexpr int kBlinkCycle = 7;
// Only a filler: the entry stays disabled until SetTickTimerTime replaces it.
constexpr std::uint16_t kUnsetInterval = 1000;

// Entries are shared so that one whose callback removes it (or others) stays
// alive until that call has returned.
using EntryList = std::vector<std::shared_ptr<TTickEntry>>;

struct Service {
    // Null before the first Add call and again after FreeTickTimers.
    EntryList* entries = nullptr;
    bool blinkPhase = false;
    int tickCount = 0;
    int nextBlinkSlot = 0;
};

Service& State()
{
    static Service service;
    return service;
}

EntryList& Entries()
{
    auto& state = State();
    if (state.entries == nullptr)
        state.entries = new EntryList;
    return *state.entries;
}

// Reads without creating the list, so a control that removes its entries after FreeTickTimers
// finds nothing and brings no list back.
const EntryList& EntriesIfAny()
{
    static const EntryList none;
    const auto* entries = State().entries;
    return entries == nullptr ? none : *entries;
}

TTickEntry* Entry(int id)
{
    const int index = FindTickTimer(id);
    return index < 0 ? nullptr : EntriesIfAny()[static_cast<std::size_t>(index)].get();
}

// Clears Busy (and reloads an interval entry) even when the callback throws.
class BusyScope {
public:
    explicit BusyScope(TTickEntry& entry) : entry_(entry) { entry_.Busy = true; }
    ~BusyScope()
    {
        // Reloading after the callback counts the next interval from its end. A time the callback
        // sets for its own entry holds, because Interval is read only now.
        if (!entry_.Blink)
            entry_.Countdown = entry_.Interval;
        entry_.Busy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TTickEntry& entry_;
};

void Visit(TTickEntry& entry, int tickCount)
{
    if (!entry.Callback || !entry.Enabled)
        return;
    if (entry.Blink) {
        // An entry in slot 3 runs only when the tick count is 3, three ticks after the phase may
        // have flipped.
        if (entry.Interval != tickCount || entry.Busy)
            return;
    } else {
        --entry.Countdown;
        if (entry.Countdown != 0)
            return;
        if (entry.Busy) {
            entry.Countdown = 1;
            return;
        }
    }
    // The callback may pump the event loop and drop its own entry meanwhile.
    const TTickEvent callback = entry.Callback;
    BusyScope busy(entry);
    callback(nullptr);
}

} // namespace

int FindTickTimer(int id)
{
    const auto& entries = EntriesIfAny();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->Id == id)
            return static_cast<int>(i);
    }
    return -1;
}

int NextTickTimerId()
{
    const auto& entries = EntriesIfAny();
    if (entries.empty())
        return 0;
    int largest = entries.front()->Id;
    for (const auto& entry : entries)
        largest = std::max(largest, entry->Id);
    // An Id can come back: with 0, 1 and 2 in the list, removing 2 makes the next one 2 again. An
    // Id must not be used after its entry is removed.
    return largest + 1;
}

int AddTickTimer(TTickEvent callback)
{
    auto entry = std::make_shared<TTickEntry>();
    entry->Id = NextTickTimerId();
    entry->Interval = kUnsetInterval;
    entry->Countdown = kUnsetInterval;
    entry->Callback = std::move(callback);
    // Read before push_back, which moves the pointer out of entry.
    const int id = entry->Id;
    Entries().push_back(std::move(entry));
    return id;
}

int AddBlinkTimer(TTickEvent callback)
{
    const int id = AddTickTimer(std::move(callback));
    TTickEntry* entry = Entry(id);
    if (entry == nullptr)
        return id;
    auto& state = State();
    entry->Blink = true;
    entry->Enabled = true;
    entry->Interval = static_cast<std::uint16_t>(state.nextBlinkSlot);
    // Slots are handed out in turn, so the eighth blink entry shares slot 0 with the first.
    state.nextBlinkSlot = (state.nextBlinkSlot + 1) % kBlinkCycle;
    return id;
}

void SetTickTimerTime(int id, std::uint16_t milliseconds)
{
    if (milliseconds == 0)
        return;
    TTickEntry* entry = Entry(id);
    if (entry == nullptr)
        return;
    // 300 ms is 5.41 and gives 5 ticks; 20 ms is 0.36 and is raised from 0 to 1, as a countdown of
    // 0 would wrap to 65535 at the next decrement.
    const auto ticks = static_cast<std::uint16_t>(std::max(1L, std::lround(milliseconds / 55.5)));
    entry->Interval = ticks;
    entry->Countdown = ticks;
    entry->Enabled = true;
}

void RemoveTickTimer(int id)
{
    const int index = FindTickTimer(id);
    if (index < 0)
        return;
    auto& entries = Entries();
    // Drops only the list's reference; TickTimerProc holds another while it visits the entry.
    entries.erase(entries.begin() + index);
}

bool BlinkPhase()
{
    return State().blinkPhase;
}

int TickCount()
{
    return State().tickCount;
}

int NextBlinkSlot()
{
    return State().nextBlinkSlot;
}

void TickTimerProc()
{
    auto& state = State();
    if (++state.tickCount >= kBlinkCycle) {
        state.tickCount = 0;
        state.blinkPhase = !state.blinkPhase;
    }
    // Copied so that a nested tick from a callback does not change the slot this pass is serving.
    const int tickCount = state.tickCount;
    const auto& entries = EntriesIfAny();
    // Entries added by a callback wait for the next tick; the second loop condition covers a list
    // that got shorter.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        const std::shared_ptr<TTickEntry> entry = entries[i];
        Visit(*entry, tickCount);
    }
}

void FreeTickTimers()
{
    auto& state = State();
    delete state.entries;
    // Lets a later Add call start a new list; phase and counters carry on.
    state.entries = nullptr;
}

void ResetTickTimerServiceForTesting()
{
    FreeTickTimers();
    auto& state = State();
    state.blinkPhase = false;
    state.tickCount = 0;
    state.nextBlinkSlot = 0;
}
