#pragma once
// An open-wait hook (see OpenWait.h) that waits in a local event loop: until
// fd is ready for events or timeoutMs has passed, the thread's events are
// served, except user input (keys, mouse), which waits until the open is
// done, so no click can start a second connect or change the settings of
// the one under way. A descriptor that is ready at once still has the events
// that are due served first. Off the thread of the application object it
// polls.
//
// Threads: the thread that opens the port. Errors: as poll.
int WaitInEventLoop(int fd, short events, int timeoutMs);
