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

// An operation that can be stopped (the readout, the handshake's tries)
// accepts a stop request while it blocks: the user's ways out of a dialog — Escape, the Done button, the
// window's close button — given during a wait then ask it to stop instead of
// being dropped (or, for the close button, carried out once the link is
// done). Every backend with input calls RequestBlockedWaitStop for them while
// BlockedWaitStopAccepted holds. Accepting (or no longer accepting) forgets
// an earlier request.
void AcceptBlockedWaitStop(bool accept);
bool BlockedWaitStopAccepted();
// `otherwise` is what the way out would have done without the stop (the
// close button's remembered close); it runs when the operation declines.
void RequestBlockedWaitStop(void (*otherwise)() = nullptr);
// True once a stop has been asked for since AcceptBlockedWaitStop(true).
bool BlockedWaitStopRequested();
// Ends accepting without taking the stop (the handshake's try under way
// found the logger): a way out given meanwhile goes its usual way.
void DeclineBlockedWaitStop();
// While cutting is on (the handshake's tries, where a silent logger keeps a
// read waiting for a whole frame's limit), a stop that has been asked for
// also ends the wait under way once `graceMs` have passed since the request:
// the sliced waits then return as if their time had run out. A logger that
// answers within the grace is still heard. Off again (and by
// AcceptBlockedWaitStop), waits run to their end as before.
void CutBlockedWaitOnStop(bool cut, uint32_t graceMs = 0);
// True when the wait under way is to end now; the sliced waits ask between slices.
bool BlockedWaitCut();
