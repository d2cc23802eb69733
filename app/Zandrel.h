#pragma once

// Program entry: kit start-up, the windows in their order, the event loop,
// kit shut-down. Returns the process exit code.
int RunZandrel(int argc, char** argv);
