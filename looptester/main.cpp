// The C runtime's entry: hands the arguments to wmain as the wide vector the
// wide console start-up would pass.
#include <string>
#include <vector>

#include "Loopwarden.h"
#include "qz/platform.h"

int main(int argc, char* argv[]) {
  std::vector<std::wstring> arguments = qz::wideArguments(argc, argv);
  std::vector<wchar_t*> vector;
  vector.reserve(arguments.size() + 1);
  for (std::wstring& argument : arguments) {
    vector.push_back(argument.data());
  }
  vector.push_back(nullptr);
  return wmain(static_cast<int>(arguments.size()), vector.data());
}
