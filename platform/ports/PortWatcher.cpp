/*
 * Keeps numbered listeners and calls them in the order they subscribed; numbers count upward and
 * are not reused.
 */
#include "platform/ports/PortWatcher.h"

#include <algorithm>

int TPortWatcher::Subscribe(std::function<void()> listener)
{
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void TPortWatcher::Unsubscribe(int id)
{
    std::erase_if(listeners_, [id](const TListener& l) { return l.Id == id; });
}

void TPortWatcher::Changed()
{
    // A copy: a listener may (un)subscribe while the others run.
    const std::vector<TListener> listeners = listeners_;
    for (const TListener& l : listeners) {
        // An earlier listener may have removed this one, and what it captured may be gone. One
        // added meanwhile waits for the next change.
        const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                       [&](const TListener& now) { return now.Id == l.Id; });
        if (still)
            l.Call();
    }
}
