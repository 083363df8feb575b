// The working user's mark (the row lock on his row of the users table) given up while a program started from the
// menu shell runs, so that the program can log the same user in, and taken back afterwards.
#pragma once

namespace hr {

void release_working_user();
// False when the row cannot be locked again (somebody else holds it by then).
bool take_working_user_back();

}  // namespace hr
