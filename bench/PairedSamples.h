// Two arms that do the same work, timed in pairs one after the other in one
// run, the order alternating from pair to pair, so that a machine whose speed
// drifts moves both sides of a pair alike. The figure is the median of the
// pairs' ratios, never a ratio of sums.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace qzbench {

class PairedSamples {
public:
  // Times first() and second() once each, in this order or the other.
  template <class First, class Second>
  void measure(First&& first, Second&& second) {
    const bool swapped = (m_first.size() % 2) == 1;
    double a = 0;
    double b = 0;
    if (swapped) {
      b = seconds(second);
      a = seconds(first);
    } else {
      a = seconds(first);
      b = seconds(second);
    }
    add(a, b);
  }

  void add(double first, double second) {
    m_first.push_back(first);
    m_second.push_back(second);
  }

  // The last pair's time of the first arm, for a manual-time iteration.
  double lastFirst() const { return m_first.empty() ? 0.0 : m_first.back(); }

  // Counters of the medians (milliseconds) and of the median ratio first / second;
  // prefix names the ratio and pair counters when one benchmark reports two series.
  void report(benchmark::State& state, const std::string& firstName, const std::string& secondName,
              const std::string& prefix = "") const {
    std::vector<double> ratios;
    for (size_t i = 0; i < m_first.size(); ++i) {
      ratios.push_back(m_second[i] > 0 ? m_first[i] / m_second[i] : 0.0);
    }
    state.counters[firstName + "_ms"] = median(m_first) * 1e3;
    state.counters[secondName + "_ms"] = median(m_second) * 1e3;
    state.counters[prefix + "pairs"] = static_cast<double>(ratios.size());
    state.counters[prefix + "ratio_median"] = median(ratios);
    state.counters[prefix + "ratio_min"] = ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters[prefix + "ratio_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
  }

  static double median(std::vector<double> values) {
    if (values.empty()) {
      return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  template <class Arm>
  static double seconds(Arm&& arm) {
    const auto start = std::chrono::steady_clock::now();
    arm();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

private:
  std::vector<double> m_first;
  std::vector<double> m_second;
};

} // namespace qzbench
