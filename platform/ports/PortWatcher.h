#pragma once
// Tells when serial devices come or go (an adapter plugged in or pulled).
// TUdevPortWatcher listens to the system's device events; tests raise
// Changed themselves.
//
// Threads: UI thread; OnChanged runs from the event loop. Errors: a watcher
// that cannot listen stays silent.
#include <functional>
#include <vector>

class TPortWatcher {
public:
    virtual ~TPortWatcher() = default;
    // Called after a tty device was added or removed. Several listeners may
    // subscribe; the returned number unsubscribes.
    int Subscribe(std::function<void()> listener);
    void Unsubscribe(int id);

protected:
    // Runs every listener; a listener may subscribe or unsubscribe meanwhile.
    void Changed();

private:
    struct TListener {
        int Id;
        std::function<void()> Call;
    };
    std::vector<TListener> listeners_;
    int nextId_ = 1;
};
