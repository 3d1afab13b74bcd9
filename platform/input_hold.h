// Whether the user is holding a mouse button or a key down, and which press
// began the hold: what tells one drag of a slider, or one held arrow key,
// from a series of separate clicks and presses.
//
// Every press and every release of a mouse button or a key starts a new
// hold number; a key's auto-repeat does not. The number stays the same for
// as long as the hold lasts, and is 0 while nothing is held.
#pragma once

namespace platform {

// Starts watching the application's input; harmless when called again.
// Needs the application object.
void watch_input_holds();

// The number of the hold under way, or 0 when no mouse button and no key
// is down (or nothing is watched).
unsigned current_hold();

}  // namespace platform
