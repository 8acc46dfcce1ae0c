// The eFuse chaos run's checks of one command: what both controllers read
// before and after it against what the command asked and what Fuseforge
// reported, gathering every violation with the commands that led to it.
#pragma once
#include <string>
#include <vector>

#include "ChaosPlanner.h"
#include "ChildProcess.h"
#include "ControllerView.h"

namespace qzbench {

struct Violation {
  int iteration = 0;
  std::string kind;
  std::string detail;
  std::string script;  // the commands from a fresh root up to and including the one that failed
};

// What one iteration did: the command, its result, and both controllers
// before and after it.
struct Outcome {
  int iteration = 0;
  const Planned& planned;
  const ChildResult& result;
  int target = 0;
  bool faulted = false;          // a driver fault was injected for it
  const ControllerView* before;  // both controllers
  const ControllerView* after;
  const std::string& script;     // the commands since a fresh root
};

class ChaosChecks {
public:
  // Checks the command's outcome; Fuseforge's output goes with each
  // violation found.
  void command(const Outcome& outcome);
  // Two burners of one LED block started together on one controller: one
  // block at most is burned, and none when one write was left (the last-write
  // question is asked, and declined for the end of the input), at most one
  // reports success, the other controller does not change.
  void twoBurners(int iteration, int target, const ChildResult* results, const ControllerView* before,
                  const ControllerView* after, const std::string& script);
  // A state root that `qzsim show` could not read.
  void unusableRoot(int iteration, const std::string& when, const std::string& text, const std::string& script);

  const std::vector<Violation>& violations() const { return m_violations; }
  int reportedDone() const;
  int reportedDone(Op op) const { return m_reportedDone[static_cast<int>(op)]; }
  int verified() const { return m_verified; }

private:
  void check(const Outcome& outcome);
  void checkBadInput(const Outcome& outcome);
  // A command that failed by itself (no fault, no kill) burned nothing.
  void checkFailedAlone(const Outcome& outcome);
  void valueKept(const Outcome& outcome, const std::string& what, const std::string& was, const std::string& now,
                 const std::string& asked);
  // A burn of one value changes no other.
  void othersKept(const Outcome& outcome, const ControllerView& was, const ControllerView& now);
  void violation(const Outcome& outcome, const std::string& kind, const std::string& detail);

  std::vector<Violation> m_violations;
  int m_reportedDone[OP_COUNT] = {};
  int m_verified = 0;
};

} // namespace qzbench
