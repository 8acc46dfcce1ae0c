// INI files built from fuzz choices: the sections and keys a reader looks
// for, each line in one of the shapes a person or an editor leaves (case,
// blanks, quotes, comments, repeats, line ends), each value a number of some
// form or one of the target's words. Without choices the file holds every
// section and key once, plainly.
#pragma once
#include <string>
#include <vector>

#include "FuzzChoices.h"

namespace qzfuzz {

struct IniShape {
  struct Section {
    std::string name;
    std::vector<std::string> keys;
  };
  std::vector<Section> sections;
  // Values other than numbers (page names, say); with none, values are numbers.
  std::vector<std::string> words;

  // The whole file.
  std::string file(FuzzChoices& choices) const;
  // One value as a line gives it after its '=': number or word, blanks and quotes.
  std::string value(FuzzChoices& choices) const;
  // A section or key name as a line may give it: another case, blanks around.
  static std::string name(FuzzChoices& choices, const std::string& plain);
};

} // namespace qzfuzz
