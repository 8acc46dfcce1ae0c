// Linked into the programs of the Windows GUI subsystem (Netvise): like such a
// program on Windows they have no console, so the stand-ins write nothing to
// standard error for them (platform/posix/simreport.cpp).
extern "C" {
extern const bool qz_gui_subsystem;
const bool qz_gui_subsystem = true;
}
