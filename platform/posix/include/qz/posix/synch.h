// Named mutexes, shared by every program on one state root: each name is a
// lock file under the root's objects folder, held with flock while a thread
// owns the mutex, so the kernel lets go of it when the owner's process dies.
// The file holds the owner's process id while it is owned; a waiter that
// finds it filled takes the mutex as Windows hands over an abandoned one
// (WAIT_ABANDONED). Ownership is per thread and recursive, as on Windows.
// A name may start with "Global\" or "Local\" (one namespace here); any other
// '\' is refused with ERROR_PATH_NOT_FOUND. bInitialOwner asks for the mutex
// without waiting and is ignored when this process knows the name already.
#pragma once
#include "qz/posix/types.h"

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Mutex handles only; any other handle gives WAIT_FAILED and ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE handle);
