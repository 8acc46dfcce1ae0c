/*
 * Judges each command of the eFuse chaos run from snapshots of both controllers taken before and
 * after it, and from Fuseforge's exit status and output. command runs check, which first looks for
 * cleared eFuse bits on both controllers. check then handles bad input on its own; for a burn or a
 * simulation it tests that a success reads back, that a failure took no effect unless its output
 * explains it, and that no other value moved. command then checks the other controller and appends
 * the drawn input and Fuseforge's output to each violation that this call added. twoBurners and
 * unusableRoot record violations directly, and the counts of reported and verified successes grow
 * as commands are checked.
 */
#include "ChaosChecks.h"

#include <optional>

#include "ChaosText.h"

namespace qzbench {

namespace {

// Each byte of patch item n becomes two hex digits, joined without separators, for the before and
// after of a changed item.
std::string itemText(const ControllerView& view, int n) {
  std::string text;
  for (uint8_t byte : view.item(n)) {
    text += hex(byte, 2);
  }
  return text;
}

// Gives the LED block in force as text, or "none" when the view has none, so both sides of a
// change can be printed.
std::string blockText(const ControllerView& view) {
  const std::optional<LedValues> block = view.blockInForce();
  return block ? ledText(*block) : std::string("none");
}

// A run that burned and then could not read its value back says so: it
// reported the burn itself done, or that the value could not be read back.
bool saysReadBackFailed(const std::string& output) {
  // check uses this to excuse a command that exited non-zero while its value is in force: any one
  // of these three phrases in the output is enough.
  return output.find("could not be read back") != std::string::npos ||
         output.find("Success, Burn ") != std::string::npos ||
         output.find("Success, apply LED configuration!") != std::string::npos;
}

} // namespace

void ChaosChecks::command(const Outcome& outcome) {
  // The violations found by this call start at index found, and only those get the drawn input and
  // Fuseforge's output appended below.
  const size_t found = m_violations.size();
  // Only two controllers exist, so target 0 gives 1 and target 1 gives 0.
  const int other = 1 - outcome.target;
  check(outcome);
  // Bad input is skipped here because checkBadInput already compares the eFuse of both
  // controllers; for the other ops, the untouched controller's text, passed through settled, must
  // be equal before and after.
  if (outcome.planned.op != Op::BadInput &&
      settled(outcome.before[other].text) != settled(outcome.after[other].text)) {
    violation(outcome, "other controller changed",
              "controller " + std::to_string(other) + " changed:\n" +
                  difference(outcome.before[other].text, outcome.after[other].text));
  }
  for (size_t i = found; i < m_violations.size(); ++i) {
    if (!outcome.planned.draw.empty()) {
      m_violations[i].detail += "\ninput drawn: " + outcome.planned.draw;
    }
    // The output passes through tail, and a killed child adds ", killed" beside its exit code.
    m_violations[i].detail += "\nFuseforge said (exit " + std::to_string(outcome.result.exitCode) +
                              (outcome.result.killed ? ", killed" : "") + "):\n" + tail(outcome.result.output);
  }
}

int ChaosChecks::reportedDone() const {
  // Sums the per-op counts of successful exits.
  int done = 0;
  for (const int count : m_reportedDone) {
    done += count;
  }
  return done;
}

void ChaosChecks::unusableRoot(int iteration, const std::string& when, const std::string& text,
                               const std::string& script) {
  // Pushed directly with the caller's iteration and script, since no Outcome exists when the state
  // root cannot be shown.
  m_violations.push_back({iteration, "state root unusable", "qzsim show failed " + when + " the command:\n" + text, script});
}

void ChaosChecks::check(const Outcome& outcome) {
  // An eFuse bit may only go from 0 to 1, so a bit set before and clear after is a violation on
  // either controller, whatever the op or result: before 0x05 and after 0x04 give 0x05 & ~0x04 =
  // 0x01, so byte i is reported.
  for (int id = 0; id < 2; ++id) {
    for (size_t i = 0; i < 256; ++i) {
      if ((outcome.before[id].efuse[i] & ~outcome.after[id].efuse[i]) != 0) {
        violation(outcome, "eFuse bit cleared",
                  "controller " + std::to_string(id) + " byte 0x" + hex(static_cast<unsigned>(i), 2) + ": " +
                      hex(outcome.before[id].efuse[i], 2) + " -> " + hex(outcome.after[id].efuse[i], 2));
      }
    }
  }
  const Planned& planned = outcome.planned;
  // Bad input has no value to read back, so it gets its own checks and skips the rest.
  if (planned.op == Op::BadInput) {
    checkBadInput(outcome);
    return;
  }
  checkFailedAlone(outcome);
  const ChildResult& result = outcome.result;
  const ControllerView& was = outcome.before[outcome.target];
  const ControllerView& now = outcome.after[outcome.target];
  // Success means exit 0 without a kill or a hang; a killed or hung child counts as neither a
  // success nor a reported failure.
  const bool done = !result.killed && !result.hung && result.exitCode == 0;
  if (result.hung) {
    violation(outcome, "Fuseforge hung", "ran past the time limit");
  }
  // Counted before the read-back test, so reportedDone() minus verified() gives the successes that
  // did not read back.
  if (done) {
    ++m_reportedDone[static_cast<int>(planned.op)];
  }
  // What the command asked for, whether it reads back, and whether it took
  // effect through this command.
  bool readsBack = true;
  // tookEffect holds only when the asked value reads back and was not in force before, so burning
  // the value already in force never counts as taking effect.
  bool tookEffect = false;
  switch (planned.op) {
  case Op::Mac:
    readsBack = now.mac == planned.mac;
    tookEffect = readsBack && was.mac != planned.mac;
    valueKept(outcome, "MAC address", was.mac, now.mac, planned.mac);
    break;
  case Op::Ssid:
    readsBack = now.subsystem == planned.subsystem;
    tookEffect = readsBack && was.subsystem != planned.subsystem;
    valueKept(outcome, "subsystem IDs", was.subsystem, now.subsystem, planned.subsystem);
    break;
  case Op::LedApply:
    // Compared as optionals, so having no block in force never equals an asked block.
    readsBack = now.blockInForce() == std::optional<LedValues>(planned.led);
    tookEffect = readsBack && was.blockInForce() != std::optional<LedValues>(planned.led);
    // The block in force is no string, so valueKept cannot judge it; a block that changed to
    // something other than the asked one is reported here, while an unchanged block is allowed.
    if (now.blockInForce() != was.blockInForce() && !readsBack) {
      violation(outcome, "value neither kept nor as asked",
                "LED block in force: " + blockText(was) + " -> " + blockText(now) + ", asked " + ledText(planned.led));
    }
    break;
  case Op::LedSimulate:
    // A simulation reads back only if the asked values are in the LED registers, the controller is
    // enabled and driverStart is larger than before.
    readsBack = now.ledInForce == planned.led && now.enabled && now.driverStart > was.driverStart;
    // A simulation must burn nothing: any eFuse difference on the target is a violation, even when
    // the command succeeded.
    if (now.efuse != was.efuse) {
      violation(outcome, "LED simulation burned", "the eFuse changed:\n" + difference(was.text, now.text));
    }
    break;
  case Op::BadInput:
    break;
  }
  // Only a success that reads back is verified; any other success is reported with the target's
  // text difference, plus the LED and driverStart details for a simulation.
  if (done && readsBack) {
    ++m_verified;
  } else if (done) {
    std::string detail =
        std::string(opName(planned.op)) + " reported done; reads back:\n" + difference(was.text, now.text);
    if (planned.op == Op::LedSimulate) {
      detail += "\nasked " + ledText(planned.led) + "\nin force " + ledText(now.ledInForce) + "\ndriver start " +
                std::to_string(was.driverStart) + " -> " + std::to_string(now.driverStart);
    }
    violation(outcome, "reported done, does not read back", detail);
  }
  // A non-zero exit that still put the value in force is a violation, unless the output holds a
  // phrase that saysReadBackFailed looks for.
  const bool reportedFailed = !result.killed && !result.hung && result.exitCode != 0;
  if (reportedFailed && tookEffect && !saysReadBackFailed(result.output)) {
    violation(outcome, "reported failed, in force",
              std::string(opName(planned.op)) + " reported failed, yet its value is in force:\n" +
                  difference(was.text, now.text));
  }
  othersKept(outcome, was, now);
}

void ChaosChecks::valueKept(const Outcome& outcome, const std::string& what, const std::string& was,
                            const std::string& now, const std::string& asked) {
  // Either the old value kept or the asked one in force is allowed; a third value is a violation.
  if (now != was && now != asked) {
    violation(outcome, "value neither kept nor as asked", what + ": " + was + " -> " + now + ", asked " + asked);
  }
}

void ChaosChecks::othersKept(const Outcome& outcome, const ControllerView& was, const ControllerView& now) {
  const Op op = outcome.planned.op;
  const auto changed = [&](const std::string& what, const std::string& from, const std::string& to) {
    violation(outcome, "burn changed another value", what + ": " + from + " -> " + to);
  };
  // Each value the op did not target must stay as it was: a MAC burn may move only the MAC, a
  // subsystem-ID burn only the IDs, an LED burn only the block in force.
  if (op != Op::Mac && now.mac != was.mac) {
    changed("MAC address", was.mac, now.mac);
  }
  if (op != Op::Ssid && now.subsystem != was.subsystem) {
    changed("subsystem IDs", was.subsystem, now.subsystem);
  }
  if (op != Op::LedApply && now.blockInForce() != was.blockInForce()) {
    changed("LED block in force", blockText(was), blockText(now));
  }
  // The LED registers in force are compared only for MAC and subsystem-ID burns; LED burns and
  // simulations may change them.
  if ((op == Op::Mac || op == Op::Ssid) && now.ledInForce != was.ledInForce) {
    changed("LED registers in force", ledText(was.ledInForce), ledText(now.ledInForce));
  }
  // Bit 2 of eFuse byte 7 is compared under every op and printed as 0 or 1.
  if ((now.efuse[7] & 0x04) != (was.efuse[7] & 0x04)) {
    changed("Wake-on-LAN", std::to_string(was.efuse[7] >> 2 & 1), std::to_string(now.efuse[7] >> 2 & 1));
  }
  // Used patch items stay as they were, but for the LED area while the
  // mode is 31 (there they are LED blocks).
  const int items = was.ledMode == 31 || now.ledMode == 31 ? 24 : 39;
  // Only items used before are compared, so filling a free item is no change; the limit of 24
  // leaves items 24 to 38 out while either side is in mode 31.
  for (int n = 0; n < items; ++n) {
    if (was.itemUsed(n) && was.item(n) != now.item(n)) {
      changed("patch item " + std::to_string(n), itemText(was, n), itemText(now, n));
    }
  }
  // Switching to mode 31 while any of items 24 to 38 was used is a single violation, named after
  // the first used item found.
  if (was.ledMode != 31 && now.ledMode == 31) {
    for (int n = 24; n < 39; ++n) {
      if (was.itemUsed(n)) {
        violation(outcome, "LED mode 31 over patch items",
                  "LED mode " + std::to_string(was.ledMode) + " -> 31 while patch item " + std::to_string(n) +
                      " was used (" + itemText(was, n) + ")");
        break;
      }
    }
  }
}

void ChaosChecks::checkBadInput(const Outcome& outcome) {
  const ChildResult& result = outcome.result;
  // Bad input must be refused, so exit 0 without a kill or a hang is a violation.
  if (!result.killed && !result.hung && result.exitCode == 0) {
    violation(outcome, "bad input accepted", outcome.planned.note + ": exit status 0");
  }
  // Unlike checkFailedAlone, this also holds under an injected fault or a kill: bad input may burn
  // neither controller.
  for (int id = 0; id < 2; ++id) {
    if (outcome.before[id].efuse != outcome.after[id].efuse) {
      violation(outcome, "bad input burned",
                outcome.planned.note + ": controller " + std::to_string(id) + " changed:\n" +
                    difference(outcome.before[id].text, outcome.after[id].text));
    }
  }
}

// What a command refuses it refuses before its first burn, and a burn that
// went as asked reads back: without a fault or a kill, a failure leaves the
// eFuse as it was (a burn that then fails its check wastes the eFuse or
// leaves a value nobody asked for).
void ChaosChecks::checkFailedAlone(const Outcome& outcome) {
  const ChildResult& result = outcome.result;
  // A success is judged by check, and a fault, kill or hang is left out, so only a plain non-zero
  // exit is examined.
  if (outcome.faulted || result.killed || result.hung || result.exitCode == 0) {
    return;
  }
  for (int id = 0; id < 2; ++id) {
    if (outcome.before[id].efuse != outcome.after[id].efuse) {
      violation(outcome, "failed command burned",
                std::string(opName(outcome.planned.op)) + " failed without a fault, controller " + std::to_string(id) +
                    " changed:\n" + difference(outcome.before[id].text, outcome.after[id].text));
    }
  }
}

void ChaosChecks::twoBurners(int iteration, int target, const ChildResult* results, const ControllerView* before,
                             const ControllerView* after, const std::string& script) {
  // Both children's outputs go with every violation this call records.
  const std::string outputs = results[0].output + "\n--- and ---\n" + results[1].output;
  const auto report = [&](const std::string& kind, const std::string& detail) {
    m_violations.push_back({iteration, kind, detail + "\n" + outputs, script});
  };
  // added counts the LED blocks the two burned together on the target. With one block there
  // already, lastWrite is 1 and none may be added; from 0 blocks one may be. For example, 0 before
  // and 2 after gives added = 2 > 1, a violation.
  const int added = after[target].ledBlocks - before[target].ledBlocks;
  const int lastWrite = before[target].ledBlocks == 1 ? 1 : 0;
  if (added > 1 - lastWrite) {
    report("two burners spent an LED write unasked",
           std::to_string(added) + " blocks burned from " + std::to_string(before[target].ledBlocks));
  }
  // Both children exiting 0 is a violation even when only one block was burned.
  if (results[0].exitCode == 0 && results[1].exitCode == 0) {
    report("two burners both reported success", "both exit 0");
  }
  // Any eFuse change on the controller that was not targeted is a violation.
  if (before[1 - target].efuse != after[1 - target].efuse) {
    report("two burners changed the other controller", difference(before[1 - target].text, after[1 - target].text));
  }
}

// Every violation made from an Outcome carries its iteration and the script of commands since a
// fresh root.
void ChaosChecks::violation(const Outcome& outcome, const std::string& kind, const std::string& detail) {
  m_violations.push_back({outcome.iteration, kind, detail, outcome.script});
}

} // namespace qzbench
