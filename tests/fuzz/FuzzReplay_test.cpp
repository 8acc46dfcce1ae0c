// Every fuzz target's property, replayed on its corpus in the tree (seeds and
// every input a fuzz run found): the ordinary build checks what the fuzz
// build found, without libFuzzer.
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qzfuzz {
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
} // namespace qzfuzz

namespace {

namespace fs = std::filesystem;

const fs::path kCorpora = fs::path(QZ_SOURCE_DIR) / "tests" / "fuzz" / "corpus";

class FuzzReplay : public ::testing::TestWithParam<qzfuzz::Target> {};

TEST_P(FuzzReplay, PropertyHoldsForEveryCorpusInput) {
  const fs::path folder = kCorpora / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder << " holds no corpus";
  int inputs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().check(bytes), "") << entry.path().filename();
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << folder << " is empty";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(qzfuzz::targets()),
                         [](const ::testing::TestParamInfo<qzfuzz::Target>& info) { return std::string(info.param.name); });

} // namespace
