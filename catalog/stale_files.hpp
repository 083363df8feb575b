// What processes of this system that ended (killed, a power cut) left in a folder, cleared at the next start:
// temporary files named after their process (temporary indexes, tables, print files, "$<pid>_<n>.TMP" ...) whose
// process no longer runs and that nobody holds, lock files beside shared files ("<file>.LCK") that nobody holds,
// a folder marker (PATHLOCK.$$$) nobody holds, a table's side file (".UPD") nobody has open (a dead writer's
// unfinished record in it is put right first, by opening the table), and the copies a restore made ("$<pid>_<n>.$$$",
// the old files moved aside as "$<pid>_<n>.BAK") while no archive run holds the folder and no operation journal waits
// in it: the rebuilt copies always, the old files only once the restore had put every new file in place (a restore
// stopped half way keeps them for whoever puts it right). On a network file system a process id says nothing of the
// other machines: there a file must also be unchanged for a day.
#pragma once

#include <string>

namespace hr {

// The folder in Windows form ("" the current folder). Never throws; returns how many files went.
int clear_stale_files(const std::string& win_folder);

}  // namespace hr
