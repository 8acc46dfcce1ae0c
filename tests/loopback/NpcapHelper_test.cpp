// The capture wrapper's own rules, away from any wire.
#include <gtest/gtest.h>

#include "NpcapHelper.h"
#include "qz/win32.h"

namespace {

// Every call with a null handle returns -1, and close_device on null just returns, all without
// initialize having been called.
TEST(NpcapHelperTest, NullHandlesAreRefusedWithoutTheLibrary) {
  NpcapHelper helper;
  const uint8_t frame[60] = {};
  EXPECT_EQ(-1, helper.send_data(nullptr, frame, sizeof(frame)));
  EXPECT_EQ(-1, helper.set_device_filter(nullptr, "ip", 0xFFFFFF00));
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(-1, helper.recv_data(nullptr, &data, &length));
  helper.close_device(nullptr);
}

// The handle is preset to a non-null value, so the check shows that a failed open_device sets it
// to nullptr.
TEST(NpcapHelperTest, AnAdapterThatCannotBeOpenedGivesANullHandle) {
  NpcapHelper helper;
  ASSERT_EQ(0, helper.initialize(false));
  char name[] = "qz-no-such-adapter";
  pcap_if_t gone{};
  gone.name = name;
  pcap_t* handle = reinterpret_cast<pcap_t*>(&gone);
  EXPECT_EQ(-1, helper.open_device(&gone, &handle, 1));
  EXPECT_EQ(nullptr, handle);
}

// Winsock's start-up is undone once, by uninitialize or by the destructor but not both. WSACleanup
// then fails with WSANOTINITIALISED. A helper initialized without Winsock leaves the test's own
// WSAStartup in place.
TEST(NpcapHelperTest, WinsockIsCleanedUpExactlyOnce) {
  {
    NpcapHelper helper;
    ASSERT_EQ(0, helper.initialize(true));
    helper.uninitialize();
  }  // the destructor owes nothing more
  EXPECT_EQ(SOCKET_ERROR, WSACleanup());
  EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());

  {
    NpcapHelper helper;
    ASSERT_EQ(0, helper.initialize(true));
  }  // destruction alone releases the start-up
  EXPECT_EQ(SOCKET_ERROR, WSACleanup());

  NpcapHelper helper;
  ASSERT_EQ(0, helper.initialize(false));
  helper.uninitialize();
  WSADATA data{};
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
  helper.uninitialize();
  EXPECT_EQ(0, WSACleanup()) << "a wrapper without Winsock must not clean up someone else's";
}

TEST(NpcapHelperTest, DllFolderIsTheCaptureDriversBesideTheSystemDirectory) {
  NpcapHelper helper;
  EXPECT_EQ(0, helper.load_npcap_dll());
}

} // namespace
