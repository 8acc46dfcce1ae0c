// startLoopback over a scripted capture: adapter choice, the two copies of
// each frame, the retry budget and the failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "EthernetLoopbackHelper.h"
#include "NpcapHelper.h"
#include "ScopedEnv.h"
#include "StdoutCapture.h"
#include "qz/random.h"

namespace {

// Outgoing and Echo both replay the frame just sent, possibly with one byte flipped. Timeout
// returns 1, Error returns -3, and Foreign delivers 60 bytes of 0xFF.
enum class Event { Outgoing, Echo, Timeout, Foreign, Error };

struct Step {
  Event kind;
  int changedOffset = -1;  // for Echo: the byte changed on the way back
};

// Answers every sent frame with the same script of captures; a frame whose
// send failed gets only timeouts.
class ScriptedCapture : public NpcapHelper {
public:
  std::vector<pcap_if_t*> adapters;
  std::vector<Step> script;
  int openResult = 0;
  // The number of send_data calls that fail with -1 before each frame finally goes out.
  int sendFailuresPerFrame = 0;
  // Runs after each successful send, where a test can request a stop.
  std::function<void()> afterSend;  // runs after each frame that went out

  std::vector<std::string> openedAdapters;
  int closes = 0;
  int receives = 0;
  std::vector<std::vector<uint8_t>> sentFrames;

  int32_t initialize(bool) override { return 0; }
  void uninitialize() override {}
  int32_t get_all_devices(std::vector<pcap_if_t*>& out) override {
    out = adapters;
    return 0;
  }
  // When opening fails, the handle is null and openResult is returned.
  int32_t open_device(pcap_if_t* adapter, pcap_t** handle, uint32_t) override {
    openedAdapters.push_back(adapter->name);
    *handle = openResult == 0 ? reinterpret_cast<pcap_t*>(&m_fakeHandle) : nullptr;
    return openResult;
  }
  void close_device(pcap_t*) override { ++closes; }
  int32_t send_data(pcap_t*, const uint8_t* frame, uint32_t length) override {
    // A failed send moves the script to its end, so every receive for that frame times out.
    if (m_failuresLeft > 0) {
      --m_failuresLeft;
      m_position = script.size();
      return -1;
    }
    // A successful send re-arms the failure count for the next frame and restarts the script for
    // this one.
    m_failuresLeft = sendFailuresPerFrame;
    m_sent.assign(frame, frame + length);
    sentFrames.push_back(m_sent);
    m_position = 0;
    if (afterSend) {
      afterSend();
    }
    return 0;
  }
  int32_t recv_data(pcap_t*, const uint8_t** data, uint32_t* length) override {
    ++receives;
    if (m_position >= script.size()) {
      return 1;
    }
    const Step step = script[m_position++];
    switch (step.kind) {
      case Event::Timeout:
        return 1;
      case Event::Error:
        return -3;
      case Event::Foreign:
        m_received.assign(60, 0xFF);
        break;
      case Event::Outgoing:
      case Event::Echo:
        m_received = m_sent;
        if (step.changedOffset >= 0) {
          m_received[step.changedOffset] ^= 0x01;
        }
        break;
    }
    *data = m_received.data();
    *length = static_cast<uint32_t>(m_received.size());
    return 0;
  }
  // Arms the failure count before the first send, since send_data only re-arms it after a success.
  void startFirstFrame() { m_failuresLeft = sendFailuresPerFrame; }

private:
  int m_fakeHandle = 0;
  int m_failuresLeft = 0;
  size_t m_position = 0;
  std::vector<uint8_t> m_sent;
  std::vector<uint8_t> m_received;
};

class ScriptedLoopbackHelper : public EthernetLoopbackHelper {
public:
  ScriptedCapture* capture = nullptr;
  std::vector<pcap_if_t*> adapters;
  std::vector<uint32_t> pauses;

protected:
  // Each initialize gets a new ScriptedCapture, and capture always points at the latest one.
  NpcapHelper* createNpcapHelper() override {
    capture = new ScriptedCapture();
    capture->adapters = adapters;
    return capture;
  }
  // Pauses are recorded instead of slept, so the tests check the waits without waiting.
  void pause(uint32_t milliseconds) override { pauses.push_back(milliseconds); }
};

class LoopbackRetryTest : public ::testing::Test {
protected:
  LoopbackRetryTest() {
    // "lo" has no description, and kora0's description contains the default key.
    addAdapter("lo", nullptr);
    addAdapter("kora0", "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller");
  }
  void SetUp() override { reinitialize(); }
  void TearDown() override { helper.uninitialize(); }

  // A fresh wrapper over the adapters added so far; initialize may run again.
  void reinitialize() {
    // Reseeded so that each run's frames match those of a fresh start.
    qz::crtSrand(1);
    helper.pauses.clear();
    helper.adapters = adapterPointers();
    ASSERT_EQ(0, helper.initialize());
  }

  void addAdapter(const char* name, const char* description) {
    m_names.emplace_back(name);
    m_descriptions.emplace_back(description != nullptr ? description : "");
    m_hasDescription.push_back(description != nullptr);
  }
  std::vector<pcap_if_t*> adapterPointers() {
    // The entries point into m_names and m_descriptions, and each call rebuilds them. Pointers
    // from an earlier call must not be used after this.
    m_entries.assign(m_names.size(), pcap_if_t{});
    std::vector<pcap_if_t*> pointers;
    for (size_t i = 0; i < m_names.size(); ++i) {
      m_entries[i].name = m_names[i].data();
      m_entries[i].description = m_hasDescription[i] ? m_descriptions[i].data() : nullptr;
      pointers.push_back(&m_entries[i]);
    }
    return pointers;
  }
  ScriptedCapture& capture() { return *helper.capture; }
  LoopbackResult run(std::vector<Step> script, uint32_t maxRetries, uint32_t packets = 1, uint32_t rounds = 1,
                     const char* key = "Kelvarine") {
    capture().script = std::move(script);
    capture().startFirstFrame();
    return helper.startLoopback(key, packets, rounds, maxRetries);
  }

  ScriptedLoopbackHelper helper;

private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_descriptions;
  std::vector<bool> m_hasDescription;
  std::vector<pcap_if_t> m_entries;
};

const Step OUT{Event::Outgoing};
const Step ECHO{Event::Echo};
const Step TIMEOUT{Event::Timeout};
const Step FOREIGN{Event::Foreign};
Step echoChangedAt(int offset) { return Step{Event::Echo, offset}; }

struct BudgetCase {
  const char* what;
  std::vector<Step> script;
  uint32_t maxRetries;
  LoopbackResult result;
};

// A frame fails on its maxRetries + 1st non-matching event, with timeouts and foreign frames
// counted together. The result follows the event that ended it: for example, with 3 retries the
// fourth timeout gives TIMEOUT. An empty script with 100 retries ends after 101 timeouts.
TEST_F(LoopbackRetryTest, EachFrameHasMaxRetriesPlusOneNonMatchingEvents) {
  const BudgetCase cases[] = {
      {"both copies", {OUT, ECHO}, 0, LOOPBACK_PASS},
      {"three timeouts within a budget of three", {OUT, TIMEOUT, TIMEOUT, TIMEOUT, ECHO}, 3, LOOPBACK_PASS},
      {"timeouts and foreign frames share the budget", {OUT, TIMEOUT, FOREIGN, TIMEOUT, ECHO}, 3, LOOPBACK_PASS},
      {"four timeouts exceed three retries", {OUT, TIMEOUT, TIMEOUT, TIMEOUT, TIMEOUT, ECHO}, 3, LOOPBACK_TIMEOUT},
      {"ends on a foreign frame", {OUT, TIMEOUT, TIMEOUT, TIMEOUT, FOREIGN, ECHO}, 3, LOOPBACK_MISMATCH},
      {"ends on a timeout after foreign frames", {OUT, FOREIGN, FOREIGN, FOREIGN, TIMEOUT}, 3, LOOPBACK_TIMEOUT},
      {"one foreign frame costs one retry", {OUT, FOREIGN, ECHO}, 1, LOOPBACK_PASS},
      {"one foreign frame with no retry left", {OUT, FOREIGN, ECHO}, 0, LOOPBACK_MISMATCH},
      {"nothing at all", {}, 100, LOOPBACK_TIMEOUT},
  };
  for (const BudgetCase& c : cases) {
    reinitialize();
    EXPECT_EQ(c.result, run(c.script, c.maxRetries)) << c.what;
  }
}

// Checksum bytes are skipped only for the second copy. A changed copy seen first is compared in
// full, so it costs a retry. A changed payload or identification counts as non-matching, and then
// silence runs out the budget.
TEST_F(LoopbackRetryTest, ChecksumBytesMayDifferOnlyInTheSecondCopy) {
  const BudgetCase cases[] = {
      {"IP checksum changed on the way back", {OUT, echoChangedAt(24)}, 0, LOOPBACK_PASS},
      {"UDP checksum changed on the way back", {OUT, echoChangedAt(41)}, 0, LOOPBACK_PASS},
      {"a changed copy seen before the outgoing one", {echoChangedAt(25), OUT, ECHO}, 0, LOOPBACK_MISMATCH},
      {"... costs one retry", {echoChangedAt(25), OUT, ECHO}, 1, LOOPBACK_PASS},
      {"payload changed", {OUT, echoChangedAt(50)}, 0, LOOPBACK_MISMATCH},
      {"identification changed", {OUT, echoChangedAt(18)}, 0, LOOPBACK_MISMATCH},
      {"changed echo, then the real one", {OUT, echoChangedAt(42), ECHO}, 1, LOOPBACK_PASS},
      {"changed echo, then silence", {OUT, echoChangedAt(42)}, 100, LOOPBACK_TIMEOUT},
  };
  for (const BudgetCase& c : cases) {
    reinitialize();
    EXPECT_EQ(c.result, run(c.script, c.maxRetries)) << c.what;
  }
}

TEST_F(LoopbackRetryTest, EveryFrameOfEveryRoundGoesOutOnItsOwnCapture) {
  // Five frames in each of two rounds make ten sends. Each round opens and closes the adapter once
  // and ends with a 10 ms pause.
  EXPECT_EQ(LOOPBACK_PASS, run({OUT, ECHO}, 0, 5, 2));
  EXPECT_EQ(2u, capture().openedAdapters.size());
  EXPECT_EQ(2, capture().closes);
  ASSERT_EQ(10u, capture().sentFrames.size());
  EXPECT_NE(capture().sentFrames[0], capture().sentFrames[1]);
  EXPECT_EQ((std::vector<uint32_t>{10, 10}), helper.pauses);
}

TEST_F(LoopbackRetryTest, NothingToSendPasses) {
  // Zero rounds opens nothing. Zero frames per round still opens, closes and pauses each round.
  EXPECT_EQ(LOOPBACK_PASS, run({}, 0, 1, 0));
  EXPECT_TRUE(capture().openedAdapters.empty());
  EXPECT_EQ(LOOPBACK_PASS, run({}, 0, 0, 2));
  EXPECT_EQ(2u, capture().openedAdapters.size());
  EXPECT_EQ(2, capture().closes);
  EXPECT_TRUE(capture().sentFrames.empty());
  EXPECT_EQ((std::vector<uint32_t>{10, 10}), helper.pauses);
}

// The key is matched case-sensitively as a substring of the description, taking the first adapter
// in list order. An empty key matches "lo" even though its description is null.
TEST_F(LoopbackRetryTest, AdapterIsTheFirstWhoseDescriptionContainsTheKey) {
  addAdapter("kora1", "Kelvarine QZ6295 PCI-E Gigabit Ethernet Controller #2");
  reinitialize();
  struct Case {
    const char* key;
    LoopbackResult result;
    const char* adapter;
  };
  const Case cases[] = {
      {"#2", LOOPBACK_PASS, "kora1"},
      {"Kelvarine QZ6295", LOOPBACK_PASS, "kora0"},
      {"", LOOPBACK_PASS, "lo"},  // an empty key takes the first, though it has no description
      {"kelvarine", LOOPBACK_ADAPTER_NOT_FOUND, nullptr},
      {"Kelvarine QZ6296", LOOPBACK_ADAPTER_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    capture().openedAdapters.clear();
    qztest::StdoutCapture printed;
    EXPECT_EQ(c.result, run({OUT, ECHO}, 0, 1, 1, c.key)) << c.key;
    const std::string out = printed.text();
    if (c.adapter != nullptr) {
      EXPECT_EQ(std::vector<std::string>{c.adapter}, capture().openedAdapters) << c.key;
    } else {
      EXPECT_TRUE(capture().openedAdapters.empty()) << c.key;
      // The message is printed without a trailing newline.
      EXPECT_EQ("[Kelvarine] [EthernetLoopbackHelper] [startLoopback] Can't find target adapter!", out);
    }
  }
}

TEST_F(LoopbackRetryTest, NoAdaptersMeansNotFound) {
  // Re-running initialize with the list empty gives the new capture no adapters.
  helper.adapters.clear();
  ASSERT_EQ(0, helper.initialize());
  EXPECT_EQ(LOOPBACK_ADAPTER_NOT_FOUND, run({OUT, ECHO}, 0, 1, 1, ""));
  EXPECT_TRUE(capture().openedAdapters.empty());
}

TEST_F(LoopbackRetryTest, TimeoutsAreCountedOnStandardOutput) {
  qztest::StdoutCapture printed;
  // With one retry and only the outgoing copy, two timeouts are printed, numbered from 0 with no
  // separator.
  EXPECT_EQ(LOOPBACK_TIMEOUT, run({OUT}, 1));
  const std::string line = "[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper recv_data timeout!";
  EXPECT_EQ(line + ", retry=0" + line + ", retry=1", printed.text());
}

TEST_F(LoopbackRetryTest, ReceiveErrorPassesThroughAndClosesTheCapture) {
  qztest::StdoutCapture printed;
  // The receive error code is returned as it is, without using the retry budget, and the capture
  // is still closed.
  EXPECT_EQ(-3, run({OUT, Step{Event::Error}, ECHO}, 100));
  EXPECT_EQ("[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper recv_data error!",
            printed.text());
  EXPECT_EQ(1, capture().closes);
}

TEST_F(LoopbackRetryTest, OpenFailureEndsTheTest) {
  // The open result is returned as it is, and nothing is sent.
  capture().openResult = -1;
  qztest::StdoutCapture printed;
  EXPECT_EQ(-1, run({OUT, ECHO}, 0));
  EXPECT_EQ("[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper open_device failed!",
            printed.text());
  EXPECT_TRUE(capture().sentFrames.empty());
}

TEST_F(LoopbackRetryTest, SendIsTriedTenTimesThenTheFrameWaitsAllTheSame) {
  const std::string failed = "[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper send_data failed!";
  // Nine failures then a success: nine messages, one 10 ms pause after each failure, and the final
  // pause of the round.
  capture().sendFailuresPerFrame = 9;
  qztest::StdoutCapture printed;
  EXPECT_EQ(LOOPBACK_PASS, run({OUT, ECHO}, 0));
  std::string expected;
  for (int i = 0; i < 9; ++i) {
    expected += failed;
  }
  EXPECT_EQ(expected, printed.text());
  EXPECT_EQ(std::vector<uint32_t>(9, 10), std::vector<uint32_t>(helper.pauses.begin(), helper.pauses.end() - 1));

  reinitialize();
  // With ten failures the send gives up, but the frame still waits for its echo: the one receive
  // times out against a budget of 0, giving TIMEOUT.
  capture().sendFailuresPerFrame = 10;
  qztest::StdoutCapture printedWhenEveryTryFails;
  EXPECT_EQ(LOOPBACK_TIMEOUT, run({OUT, ECHO}, 0));
  const std::string out = printedWhenEveryTryFails.text();
  EXPECT_NE(std::string::npos, out.find(failed + "Send retry failed, sendRetryCount=10\n"));
  EXPECT_EQ(1, capture().receives);  // the unsent frame waits out its budget
  EXPECT_EQ(std::vector<uint32_t>(10, 10), helper.pauses);
}

// A stop asked for while a frame is out lets that frame finish and sends no
// other, in this round or a later one, and neither does a later test.
TEST_F(LoopbackRetryTest, AStopEndsTheTestBeforeTheNextFrame) {
  // The stop is requested after the third frame is sent.
  capture().afterSend = [this]() {
    if (capture().sentFrames.size() == 3) {
      helper.requestStop();
    }
  };
  EXPECT_EQ(LOOPBACK_STOPPED, run({OUT, ECHO}, 0, 5, 2));
  EXPECT_EQ(3u, capture().sentFrames.size());
  EXPECT_EQ(1u, capture().openedAdapters.size());
  EXPECT_EQ(1, capture().closes);
  EXPECT_TRUE(helper.pauses.empty());

  // Without reinitialize the stop stays in effect, so this run sends nothing and opens no adapter.
  EXPECT_EQ(LOOPBACK_STOPPED, run({OUT, ECHO}, 0, 5, 2));
  EXPECT_EQ(3u, capture().sentFrames.size());
  EXPECT_EQ(1u, capture().openedAdapters.size());
}

} // namespace

namespace {

TEST_F(LoopbackRetryTest, FailuresAreWrittenToTheDebugLogToo) {
  // The process id in the file name keeps parallel test processes from sharing a log.
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("qz-loopback-debug-" + std::to_string(::getpid()) + ".log")).string();
  std::filesystem::remove(log);
  {
    // While QZ6295_DEBUG_LOG names the file, failure messages also go there, each ending with a
    // newline, unlike on standard output.
    qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
    qztest::StdoutCapture printed;
    EXPECT_EQ(LOOPBACK_TIMEOUT, run({OUT}, 0));
    EXPECT_EQ(LOOPBACK_ADAPTER_NOT_FOUND, run({}, 0, 1, 1, "no such adapter"));
    printed.text();
  }
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(log);
  EXPECT_EQ("[Kelvarine] [EthernetLoopbackHelper] [startLoopback] NpcapHelper recv_data timeout!\n"
            "[Kelvarine] [EthernetLoopbackHelper] [startLoopback] Can't find target adapter!\n",
            text);
}

} // namespace
