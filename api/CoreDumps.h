// Passwords pass through every program of ours: the module's SMTP password
// in the settings, the server's in its access. A core dump would write them
// to disk for anyone who reads the dump.
#pragma once

namespace pelvane {

// Turns core dumps of this process off (and with them ptrace by other
// processes of the same user). Called first thing by each program.
void KeepOutOfCoreDumps();

}  // namespace pelvane
