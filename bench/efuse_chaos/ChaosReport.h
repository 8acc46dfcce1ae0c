// The eFuse chaos run's closing report: its figures, the violations by kind,
// and every violation with the command that met it.
#pragma once
#include <map>
#include <string>

#include "ChaosChecks.h"
#include "ChaosPlanner.h"

namespace qzbench {

// What the run did, counted as it went.
struct ChaosFigures {
  int iterations = 0;
  int epochs = 0;  // fresh state roots
  int attempted[OP_COUNT] = {};
  int edgeLedBurns = 0;
  int faults = 0;
  int kills = 0;
  int strayFiles = 0;
  int freeItemsBelowUsed = 0;        // controllers given a used item above a free one
  std::map<std::string, int> draws;  // the rarer inputs, by kind
};

class ChaosReport {
public:
  ChaosReport(const ChaosFigures& figures, const ChaosChecks& checks) : m_figures(figures), m_checks(checks) {}
  void print() const;

private:
  void printFigures() const;
  void printViolations() const;

  const ChaosFigures& m_figures;
  const ChaosChecks& m_checks;
};

} // namespace qzbench
