/*
 * Gives each test its own uniquely named folder under the system temporary directory, deleted
 * recursively on destruction. It also offers binary whole-file reads and writes, so tests compare
 * exact bytes.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace qztest {

TempDir::TempDir() {
  std::random_device random;
  // A name that is already taken makes create_directory return false, so another random name is
  // drawn; after 100 failures the process aborts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "qz-test-" << std::hex << random() << random();
    const auto candidate = std::filesystem::temp_directory_path() / name.str();
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      m_path = candidate;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace qztest
