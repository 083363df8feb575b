// The logged user's right to an operation of a rights level, for the register engine and the register groups.
#pragma once

namespace hr {

// USER_RIGHT(level), asked through the register services (the users live above the screen and install it at
// start-up). Level 6 asks for no right. Without the users' module nobody is logged in, and nobody logged in has a
// right: any other level is refused.
bool user_right(int level);

}  // namespace hr
