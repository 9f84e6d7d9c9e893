// The commands of the mark ring: set-mark, pop-mark and
// exchange-point-and-mark.  The ring itself and its marks are the store's
// (store/marks.h); these only move the point and the ring's current slot.
#pragma once

namespace wenx {

// set-mark: pushes the point on the ring; with a numeric argument, pop-mark.
void cmd_set_mark();
// pop-mark: the point goes to the ring's current mark, the point takes its
// place in the ring, and the ring's current slot moves back one.
void cmd_pop_mark();
// exchange-point-and-mark: "No mark." when the ring's slot is empty.
void cmd_exchange_point_and_mark();

}  // namespace wenx
