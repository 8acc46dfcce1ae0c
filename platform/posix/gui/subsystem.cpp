// Linked into the programs of the Windows GUI subsystem (Netvise): like such a
// program on Windows they have no console, so what they print for the user
// goes to the debug output and the stand-ins write nothing to standard error
// for them (qz/posix/subsystem.h).
extern "C" {
extern const bool qz_gui_subsystem;
const bool qz_gui_subsystem = true;
}
