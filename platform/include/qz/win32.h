// The one header through which system code reaches Windows services.
// On Windows the real headers serve; elsewhere the stand-ins under platform/posix.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winioctl.h>
#include <setupapi.h>
#include <devpkey.h>
#include <cfgmgr32.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <winver.h>
#else
#include "qz/posix/types.h"
#include "qz/posix/errors.h"
#include "qz/posix/devio.h"
#include "qz/posix/setupapi.h"
#include "qz/posix/profile.h"
#include "qz/posix/console.h"
#include "qz/posix/debug.h"
#include "qz/posix/files.h"
#include "qz/posix/version.h"
#include "qz/posix/winsock.h"
#include "qz/posix/keys.h"
#include "qz/posix/messages.h"
#include "qz/posix/uilanguage.h"
#include "qz/posix/synch.h"
#endif

#include "qz/platform.h"
