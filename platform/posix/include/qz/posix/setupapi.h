// Stand-in declarations; see platform/posix/setupapi.cpp.
// The device list is the virtual controller's: its controllers and a few
// ordinary devices, in the order the virtual machine enumerates them.
#pragma once
#include "qz/posix/types.h"

// This is the value SetupDiGetClassDevsW returns and the other SetupDi calls take; it ends with
// SetupDiDestroyDeviceInfoList.
typedef void* HDEVINFO;
typedef ULONG DEVPROPTYPE;
typedef ULONG DEVPROPID;
typedef UINT DI_FUNCTION;
typedef const WCHAR* PCWSTR;
typedef DWORD* PDWORD;

// By SetupAPI's convention, the caller sets cbSize to sizeof(SP_DEVINFO_DATA) before
// SetupDiEnumDeviceInfo fills the rest.
typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

// A property is named by the pair of fmtid and pid, as in the DEVPKEY_ constants below.
typedef struct _DEVPROPKEY {
  GUID fmtid;
  DEVPROPID pid;
} DEVPROPKEY;

// This header is the first member of SP_PROPCHANGE_PARAMS. SetupDiSetClassInstallParamsW takes a
// pointer to it, plus paramsSize, to receive the whole structure.
typedef struct _SP_CLASSINSTALL_HEADER {
  DWORD cbSize;
  DI_FUNCTION InstallFunction;
} SP_CLASSINSTALL_HEADER, *PSP_CLASSINSTALL_HEADER;

// StateChange takes a DICS_ENABLE, DICS_DISABLE or DICS_PROPCHANGE value, Scope a DICS_FLAG_
// value, and InstallFunction is DIF_PROPERTYCHANGE.
typedef struct _SP_PROPCHANGE_PARAMS {
  SP_CLASSINSTALL_HEADER ClassInstallHeader;
  DWORD StateChange;
  DWORD Scope;
  DWORD HwProfile;
} SP_PROPCHANGE_PARAMS, *PSP_PROPCHANGE_PARAMS;

// Device information set flags.
#define DIGCF_DEFAULT 0x00000001
// These are single bits, so they combine with '|', for example DIGCF_PRESENT | DIGCF_ALLCLASSES is
// 0x6.
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// Registry properties.
#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_LOCATION_INFORMATION 0x0000000D

// Registry value types reported for them.
#define REG_SZ 1
#define REG_DWORD 4
#define REG_MULTI_SZ 7

// Device property types.
#define DEVPROP_TYPE_UINT32 0x00000007
#define DEVPROP_TYPE_STRING 0x00000012
#define DEVPROP_TYPEMOD_LIST 0x00002000
// The list modifier is ORed onto the base type: 0x12 | 0x2000 gives 0x2012.
#define DEVPROP_TYPE_STRING_LIST (DEVPROP_TYPE_STRING | DEVPROP_TYPEMOD_LIST)

// Property changes.
#define DIF_PROPERTYCHANGE 0x00000012
#define DICS_ENABLE 0x00000001
#define DICS_DISABLE 0x00000002
#define DICS_PROPCHANGE 0x00000003
#define DICS_FLAG_GLOBAL 0x00000001
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002

#define CM_PROB_DISABLED 0x00000016

// SetupAPI's own failure codes (customer bit and facility as on Windows).
#define ERROR_NO_SUCH_DEVINST 0xE000020BL
#define ERROR_INVALID_CLASS_INSTALLER 0xE000020DL
#define ERROR_NO_CLASSINSTALL_PARAMS 0xE0000215L
#define ERROR_NOT_DISABLEABLE 0xE0000231L
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif

extern const DEVPROPKEY DEVPKEY_Device_DeviceDesc;
extern const DEVPROPKEY DEVPKEY_Device_HardwareIds;
extern const DEVPROPKEY DEVPKEY_Device_FriendlyName;
extern const DEVPROPKEY DEVPKEY_Device_LocationInfo;
extern const DEVPROPKEY DEVPKEY_Device_ProblemCode;
extern const DEVPROPKEY DEVPKEY_Device_DriverVersion;

// The flags are the DIGCF_ bits above.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
// memberIndex counts from 0 in the list's order.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD memberIndex, PSP_DEVINFO_DATA data);
// type receives a DEVPROP_TYPE_ value, and requiredSize the bytes the property needs.
BOOL SetupDiGetDevicePropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, const DEVPROPKEY* key, DEVPROPTYPE* type,
                               PBYTE buffer, DWORD bufferSize, PDWORD requiredSize, DWORD flags);
// property is an SPDRP_ value; regDataType receives a REG_ type.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD regDataType,
                                       PBYTE buffer, DWORD bufferSize, PDWORD requiredSize);
BOOL SetupDiSetClassInstallParamsW(HDEVINFO set, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                                   DWORD paramsSize);
// By SetupAPI's order, SetupDiSetClassInstallParamsW is called first with the state change to
// apply.
BOOL SetupDiChangeState(HDEVINFO set, PSP_DEVINFO_DATA data);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
