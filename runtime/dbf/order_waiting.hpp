// An index left half written that could not be rebuilt when its table was opened, because other stations held
// locks on the table: the station reads through a copy of its own, built from the table in a private file, and
// writes nothing to the table until the file itself is rebuilt in place. The work area tries that rebuild before
// every lock it takes (order.cpp, workarea.cpp). A read-only open (a check) still refuses such an index.
#pragma once

namespace rt::dbf {

class Order;

// The order reads through its private copy: the file itself waits for its rebuild.
bool order_waiting(const Order& o);
// Rebuilds the waiting file in place when every writer can be kept away (`tries` attempts 10 ms apart), or
// takes it as it is when another station rebuilt it meanwhile. True when the order is on its file again.
bool finish_waiting(Order& o, int tries);
// Removes the private copies that processes of this machine that ended left in the temporary folder; how many.
int clear_stale_private_copies();

}  // namespace rt::dbf
