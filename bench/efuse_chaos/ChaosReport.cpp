/*
 * Prints the closing report from the figures counted during the run and the violations held by the
 * checks: print writes the figures first, then each violation. The report holds references to
 * both, so they must outlive it.
 */
#include "ChaosReport.h"

#include <cstdio>
#include <map>
#include <string>

#include "ChaosText.h"

namespace qzbench {

void ChaosReport::print() const {
  printFigures();
  printViolations();
}

void ChaosReport::printFigures() const {
  const ChaosFigures& f = m_figures;
  // Sums the attempts of every kind, bad input included, while the reported-done line below leaves
  // bad input out.
  int attempted = 0;
  std::printf("\nFigures\n");
  std::printf("  iterations:            %d (%d fresh state roots)\n", f.iterations, f.epochs);
  for (int op = 0; op < OP_COUNT; ++op) {
    attempted += f.attempted[op];
    std::printf("  %-22s %d attempted\n", (std::string(opName(static_cast<Op>(op))) + ":").c_str(), f.attempted[op]);
  }
  std::printf("  commands attempted:    %d\n", attempted);
  for (const auto& [draw, count] : f.draws) {
    std::printf("    %-34s %d\n", (draw + ":").c_str(), count);
  }
  std::printf("  free item below a used one: %d (an item burned above a free one before a MAC or subsystem-ID burn)\n",
              f.freeItemsBelowUsed);
  std::printf("  reported done:         %d (exit status 0, not killed; bad input not counted)\n",
              m_checks.reportedDone());
  // Only the four burn kinds get a reported-done line; bad input has none.
  for (const Op op : {Op::Mac, Op::Ssid, Op::LedApply, Op::LedSimulate}) {
    std::printf("    %-34s %d\n", (std::string(opName(op)) + ":").c_str(), m_checks.reportedDone(op));
  }
  std::printf("  verified:              %d (reported done and read back)\n", m_checks.verified());
  std::printf("  LED burns at the edge: %d (LED mode not 31, patch item 24 used, 25 blank)\n", f.edgeLedBurns);
  std::printf("  faults injected:       %d\n", f.faults);
  std::printf("  kills:                 %d (SIGKILL while Fuseforge ran)\n", f.kills);
  std::printf("  stray temporary files: %d (left in controllers/ by killed writers)\n", f.strayFiles);
  std::printf("  violations found:      %zu\n", m_checks.violations().size());
  // A std::map keeps one count per kind and prints the kinds in name order.
  std::map<std::string, int> byKind;
  for (const Violation& v : m_checks.violations()) {
    ++byKind[v.kind];
  }
  for (const auto& [kind, count] : byKind) {
    std::printf("    %-34s %d\n", kind.c_str(), count);
  }
}

// Every violation with the command that met it (and the fault then in
// force); the first of each kind with all the commands from a fresh root.
void ChaosReport::printViolations() const {
  // operator[] inserts false for a kind not yet met, so only the first violation of each kind
  // prints the whole script from its fresh root; later ones print just their last command with its
  // fault line.
  std::map<std::string, bool> shown;
  for (const Violation& v : m_checks.violations()) {
    std::printf("\n[iteration %d] %s: %s", v.iteration, v.kind.c_str(), v.detail.c_str());
    if (!shown[v.kind]) {
      shown[v.kind] = true;
      std::printf("Reproduce (from a fresh root):\n%s", v.script.c_str());
    } else {
      std::printf("Command:\n%s", lastCommand(v.script).c_str());
    }
  }
}

} // namespace qzbench
