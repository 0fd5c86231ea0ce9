// The link's blocking waits and the interface: a serial read or write, or a
// pause between handshake tries, may last from milliseconds to a minute. Such
// a wait is cut into slices, and between them a hook serves the window
// system, so that the window keeps painting and the desktop does not take the
// program for hung. The hook is a plain function pointer: without one (a
// build without a window system) the waits simply wait.
#pragma once

#include <cstdint>

enum : int { BlockedWaitSliceMs = 20 };

typedef void (*BlockedWaitHook)();
void SetBlockedWaitHook(BlockedWaitHook hook);

// True when a hook is installed: waits are then cut into slices.
bool BlockedWaitHooked();
// Runs the hook, if any; called by the waits before and between slices.
void ServeBlockedWait();
