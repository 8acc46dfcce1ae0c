// A long randomised run of Fuseforge burns on two virtual controllers: it
// plans each command (ChaosPlanner), runs it, now and then with a driver
// fault or a kill, checks both controllers after it (ChaosChecks) and
// reports its figures and violations (ChaosReport).
#pragma once
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChaosChecks.h"
#include "ChaosPlanner.h"
#include "ChaosReport.h"
#include "ChildProcess.h"
#include "ControllerView.h"

namespace qzbench {

struct ChaosOptions {
  int iterations = 600;
  unsigned seed = 0;
  double killShare = 0.25;
  double faultShare = 0.3;
  std::filesystem::path log;
};

class ChaosRun {
public:
  explicit ChaosRun(const ChaosOptions& options);
  // 0 when no violation was found, 1 when some was, 2 when the run could not start.
  int run();

private:
  void freshRoot();
  void saveScript();
  ChildResult qzsim(const std::vector<std::string>& args, bool logged = false);
  ControllerView show(int id);
  void step(int iteration);
  ChildResult runFuseforge(const Planned& planned);
  // How long the kind of command usually runs, for a kill within it.
  double typicalSeconds(Op op) const;
  // The same LED burn, without -confirm, by two Fuseforge processes started
  // together on one controller.
  void twoBurnersTogether(int iteration, int target, const ControllerView* before);
  void recover(int target, bool faulted, const ControllerView& after);
  // Temporary files of interrupted writes left in the state root.
  void countStrayFiles();

  ChaosOptions m_options;
  ChaosPlanner m_planner;
  ChaosChecks m_checks;
  ChaosFigures m_figures;
  std::filesystem::path m_files;
  std::filesystem::path m_root;
  std::string m_script;
  int m_sinceFresh = 0;
  int m_ledHeldFor = 0;
  std::vector<double> m_durations[OP_COUNT];
  std::set<std::string> m_stray;
};

} // namespace qzbench
