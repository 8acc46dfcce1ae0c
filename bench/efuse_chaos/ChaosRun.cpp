/*
 * Drives the run: run makes a temporary state root, exports it in QZ6295_SIM_ROOT for every child,
 * then calls step once per iteration. Each step reads both controllers, draws a target, may first
 * burn a used item above a free one, plans a command, may set a fault, runs the burn with a
 * possible kill, and hands the views before and after to the checks before recovering the
 * controller. m_script gathers each logged command since the last fresh root; freshRoot saves it
 * as root-N.sh and starts over, so every script replays from a new root.
 */
#include "ChaosRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "ChaosText.h"

namespace fs = std::filesystem;

namespace qzbench {

namespace {

// A controller whose patch items have just reached the LED area (item 24
// used, the next ones blank) while its LED mode is not 31: the edge where
// an LED burn would land over patch items.
bool atLedAreaEdge(const ControllerView& view) { return view.ledMode != 31 && view.itemUsed(24) && !view.itemUsed(25); }

} // namespace

// The planner writes its input files into the same files directory that run creates; the figures
// take the requested iteration count up front.
ChaosRun::ChaosRun(const ChaosOptions& options)
    : m_options(options), m_planner(options.seed, options.log / "files", options.faultShare),
      m_files(options.log / "files") {
  m_figures.iterations = options.iterations;
}

int ChaosRun::run() {
  fs::create_directories(m_files);
  // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed; failure
  // returns 2, the could-not-start status.
  std::string pattern = (fs::temp_directory_path() / "qz-chaos-root-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  m_root = pattern;
  ::setenv("QZ6295_SIM_ROOT", m_root.c_str(), 1);
  std::printf("eFuse chaos run: seed %u, %d iterations, kill share %.2f, fault share %.2f\n", m_options.seed,
              m_options.iterations, m_options.killShare, m_options.faultShare);
  std::printf("state root %s, scripts and files in %s\n\n", m_root.c_str(), m_options.log.c_str());
  std::fflush(stdout);
  // The first call finds m_script empty, so nothing is saved and the first root becomes epoch 1.
  freshRoot();
  for (int iteration = 1; iteration <= m_options.iterations; ++iteration) {
    step(iteration);
    if (iteration % 50 == 0) {
      std::printf("... %d iterations, %zu violations\n", iteration, m_checks.violations().size());
      std::fflush(stdout);
    }
  }
  saveScript();
  ChaosReport(m_figures, m_checks).print();
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
  return m_checks.violations().empty() ? 0 : 1;
}

void ChaosRun::freshRoot() {
  saveScript();
  ++m_figures.epochs;
  m_script = "# fresh state root: export QZ6295_SIM_ROOT=$(mktemp -d)\nqzsim init --controllers 2 --force\n";
  m_sinceFresh = 0;
  // Half the roots hold LED burns back for their first 30 to 70 commands; a hold of 0 means none,
  // as m_sinceFresh is never below 0.
  m_ledHeldFor = m_planner.chance(0.5) ? static_cast<int>(m_planner.uniform(30, 70)) : 0;
  // Not logged, as the script's header already holds this init line.
  const ChildResult init = qzsim({"init", "--controllers", "2", "--force"});
  std::error_code ignored;
  fs::remove(m_root / "system32" / "drivers" / "qz6295.cfg", ignored);
  if (init.exitCode != 0) {
    std::fprintf(stderr, "qzsim init failed: %s\n", init.output.c_str());
    std::exit(2);
  }
}

void ChaosRun::saveScript() {
  if (m_script.empty()) {
    return;
  }
  std::ofstream(m_options.log / ("root-" + std::to_string(m_figures.epochs) + ".sh")) << m_script;
}

ChildResult ChaosRun::qzsim(const std::vector<std::string>& args, bool logged) {
  std::vector<std::string> command{QZ_QZSIM};
  command.insert(command.end(), args.begin(), args.end());
  // Logged commands become script lines with each argument quoted as a shell needs it; -1 asks
  // runChild for no timed kill.
  if (logged) {
    m_script += "qzsim";
    for (const std::string& arg : args) {
      m_script += " " + quoted(arg);
    }
    m_script += "\n";
  }
  return runChild(command, std::chrono::microseconds(-1));
}

ControllerView ChaosRun::show(int id) { return ControllerView::parse(qzsim({"show", std::to_string(id)}).output); }

double ChaosRun::typicalSeconds(Op op) const {
  const std::vector<double>& seen = m_durations[static_cast<int>(op)];
  // Fixed guesses until three runs of the kind have finished; then the median, taking the upper
  // middle for an even count: 0.4, 0.1, 0.3, 0.2 sorts to 0.1, 0.2, 0.3, 0.4 and index 4 / 2 = 2
  // gives 0.3.
  if (seen.size() < 3) {
    return op == Op::LedSimulate ? 1.2 : 0.2;
  }
  std::vector<double> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
}

ChildResult ChaosRun::runFuseforge(const Planned& planned) {
  std::optional<double> killAt;
  if (m_planner.chance(m_options.killShare)) {
    killAt = m_planner.real(0, typicalSeconds(planned.op));
  }
  std::vector<std::string> command{QZ_FUSEFORGE};
  command.insert(command.end(), planned.args.begin(), planned.args.end());
  const ChildResult result =
      runChild(command, std::chrono::microseconds(killAt ? static_cast<long>(*killAt * 1e6) : -1L));
  std::string line = "fuseforge";
  for (const std::string& arg : planned.args) {
    line += " " + quoted(arg);
  }
  // result.killed holds only when the signal landed before the child exited. A killed command goes
  // into the script behind a #, so a replay does not run it, and its shortened time stays out of
  // the durations the kill times are drawn from.
  if (result.killed) {
    ++m_figures.kills;
    char when[64];
    std::snprintf(when, sizeof when, "# killed (SIGKILL) %.0f ms after its start: ", *killAt * 1e3);
    m_script += when + line + "\n";
  } else {
    m_script += line + "   # exit " + std::to_string(result.exitCode) + "\n";
    m_durations[static_cast<int>(planned.op)].push_back(result.seconds);
  }
  return result;
}

void ChaosRun::step(int iteration) {
  ControllerView before[2] = {show(0), show(1)};
  if (!before[0].valid || !before[1].valid) {
    m_checks.unusableRoot(iteration, "before", before[0].text + before[1].text, m_script);
    freshRoot();
    return;
  }
  int target = static_cast<int>(m_planner.uniform(0, 1));
  // The two-burner case needs LED burns no longer held and fewer than 2 LED blocks on the target,
  // then a 5 percent draw.
  if (m_sinceFresh >= m_ledHeldFor && before[target].ledBlocks < 2 && m_planner.chance(0.05)) {
    twoBurnersTogether(iteration, target, before);
    return;
  }
  // At that edge an LED burn is tried more often than chance would.
  const bool edge = atLedAreaEdge(before[target]) || atLedAreaEdge(before[1 - target]);
  // When only the other controller is at the edge, the target moves to it.
  if (edge && !atLedAreaEdge(before[target])) {
    target = 1 - target;
  }
  const bool ledHeld = m_sinceFresh < m_ledHeldFor;
  const bool ledBurn = edge && m_planner.chance(0.5);
  std::optional<Op> only;
  if (const auto setup = ledBurn ? std::nullopt : m_planner.freeItemBelowUsed(target, before[target])) {
    // The burn must go above the used item or not at all; the root is
    // renewed soon, as every later burn of that register is refused.
    qzsim(setup->first, true);
    ++m_figures.freeItemsBelowUsed;
    only = setup->second;
    // At least 90 means the root is renewed within 10 more commands: from 12 it jumps to 90 and
    // reaches the limit of 100 after 10 steps.
    m_sinceFresh = std::max(m_sinceFresh, 90);
    before[0] = show(0);
    before[1] = show(1);
  }
  const Planned planned = m_planner.plan(target, before[target], ledBurn, ledHeld, only);
  if (!planned.draw.empty()) {
    ++m_figures.draws[planned.draw];
  }
  if (planned.op == Op::LedApply && atLedAreaEdge(before[target])) {
    ++m_figures.edgeLedBurns;
  }
  ++m_figures.attempted[static_cast<int>(planned.op)];
  const std::optional<std::vector<std::string>> fault = m_planner.fault(target, planned.op);
  if (fault) {
    qzsim(*fault, true);
    ++m_figures.faults;
  }
  const ChildResult result = runFuseforge(planned);
  ++m_sinceFresh;

  ControllerView after[2] = {show(0), show(1)};
  if (!after[0].valid || !after[1].valid) {
    m_checks.unusableRoot(iteration, "after", after[0].text + after[1].text, m_script);
  } else {
    m_checks.command({iteration, planned, result, target, fault.has_value(), before, after, m_script});
  }
  // Stray files and recovery come after the checks, so the fault clear and re-enable are not part
  // of this command's after views.
  countStrayFiles();
  recover(target, fault.has_value(), after[target]);
  if (m_sinceFresh >= 100 || after[0].freeItems < 3 || after[1].freeItems < 3) {
    freshRoot();
  }
}

void ChaosRun::twoBurnersTogether(int iteration, int target, const ControllerView* before) {
  ++m_figures.draws["two LED burners started together"];
  const std::vector<std::string> args = m_planner.plan(target, before[target], true, false).args;
  // Without -confirm: the one that comes second must meet the last-write question.
  std::vector<std::string> command{QZ_FUSEFORGE};
  std::copy_if(args.begin(), args.end(), std::back_inserter(command),
               [](const std::string& arg) { return arg != "-confirm"; });
  ChildResult results[2];
  std::thread second([&] { results[1] = runChild(command, std::chrono::microseconds(-1)); });
  results[0] = runChild(command, std::chrono::microseconds(-1));
  second.join();
  std::string line = "fuseforge";
  for (auto arg = command.cbegin() + 1; arg != command.cend(); ++arg) {
    line += " " + quoted(*arg);
  }
  // The script backgrounds the first copy with & and waits for both, so a replay also starts them
  // together.
  m_script += "# two started together, input at its end:\n" + line + " &   # exit " +
              std::to_string(results[0].exitCode) + "\n" + line + "   # exit " + std::to_string(results[1].exitCode) +
              "\nwait\n";
  ++m_sinceFresh;
  const ControllerView after[2] = {show(0), show(1)};
  if (!after[0].valid || !after[1].valid) {
    m_checks.unusableRoot(iteration, "after", after[0].text + after[1].text, m_script);
  } else {
    m_checks.twoBurners(iteration, target, results, before, after, m_script);
  }
  if (m_sinceFresh >= 100 || after[0].freeItems < 3 || after[1].freeItems < 3) {
    freshRoot();
  }
}

void ChaosRun::recover(int target, bool faulted, const ControllerView& after) {
  if (faulted) {
    qzsim({"fault", "clear", std::to_string(target)}, true);
  }
  if (after.valid && !after.enabled) {
    qzsim({"set", std::to_string(target), "enabled", "on"}, true);
  }
}

void ChaosRun::countStrayFiles() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_root / "controllers", ec)) {
    const std::string name = entry.path().filename().string();
    // Names starting with a dot count as stray; the set counts each path once across steps, and
    // the error code turns a missing directory into an empty walk.
    if (!name.empty() && name[0] == '.' && m_stray.insert(entry.path().string()).second) {
      ++m_figures.strayFiles;
    }
  }
}

} // namespace qzbench
