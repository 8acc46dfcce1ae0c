// Winsock stand-ins. The byte-order functions (htons, htonl, ntohs, ntohl)
// carry the same names and meaning in the C library and come from there.
#pragma once
#include <arpa/inet.h>

#include "qz/posix/types.h"

#ifndef MAKEWORD
#define MAKEWORD(low, high) (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))
#endif
#ifndef LOBYTE
#define LOBYTE(w) (static_cast<BYTE>((w) & 0xFF))
#endif
#ifndef HIBYTE
#define HIBYTE(w) (static_cast<BYTE>(((w) >> 8) & 0xFF))
#endif

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
#define SOCKET_ERROR (-1)

#define WSAEFAULT 10014L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

// Starts the process's use of sockets; 0, or the error code itself (not
// through WSAGetLastError): WSAVERNOTSUPPORTED below version 1.1, WSAEFAULT
// without a data block. Each success owes one WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data);

// Ends one WSAStartup: 0, or SOCKET_ERROR with WSANOTINITIALISED when none is
// outstanding.
int WSACleanup();

int WSAGetLastError();
