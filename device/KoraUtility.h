// Small shared helpers: the debug trace, the program's own version, and the
// paths of the system directory, the program, a path's folder and file name.
#pragma once
#include <initializer_list>
#include <cstdint>
#include <string>
#include <string_view>

// Formats one line (at most 1023 characters; longer ones are cut) and writes it
// to the debug-output channel.
void debugTrace(const wchar_t* format, ...);

// The name of a controller's named object for `purpose` ("eFuse-burn",
// "loopback-test") at a PCI location. Global: holders in other sessions (a
// service, another user) count too.
std::wstring controllerObjectName(const wchar_t* purpose, uint8_t bus, uint8_t devfn);
// The same for a controller known by another name of its own (its device
// link's), which must hold no backslash.
std::wstring controllerObjectName(const wchar_t* purpose, std::wstring_view controller);

// The tag every debug line starts with: "[Kelvarine]", then each name in
// brackets, as in "[Kelvarine] [DeviceManager] [setDeviceEnable]".
std::wstring debugTag(std::initializer_list<std::wstring_view> names);

// One debug line: the tag of `names`, a blank and the message.
void debugLog(std::initializer_list<std::wstring_view> names, std::wstring_view message);

// The product version of the running program: 0; -1 no version information;
// -2 it cannot be read; -3 no translation; -4 no ProductVersion for the first
// translation. version is written only on success.
int getProductVersion(std::wstring& version);

// The system directory without a trailing separator, or empty on failure.
std::wstring getSystemDirectoryPath();

// The full path of the running program, or empty on failure.
std::wstring getModuleFilePath();

// path up to and including its last backslash, else its last slash, else path itself.
std::wstring getDirectoryOfPath(const std::wstring& path);

// The text after the last backslash (else the last slash) when that is not the
// last character; otherwise the whole text.
std::wstring getFileNameOfPath(const std::wstring& path);
