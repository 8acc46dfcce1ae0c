// INI files built from fuzz choices: the sections and keys a reader looks
// for, each line in one of the shapes a person or an editor leaves (case,
// blanks, quotes, comments, repeats, line ends), each value a number of some
// form or one of the target's words. Without choices the file holds every
// section and key once, plainly. The layout comes first, as a few changes
// to that plain file, then the values in order: a key given twice, missing,
// commented or bare, a section twice or missing is a few bytes away in a
// file of any number of keys.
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

  // The whole file: the last byte its last line's end; then a count of
  // changes (up to 7), each what (a key's, a section's or the file's), where
  // (which key or section) and how; then every key's value in order.
  std::string file(FuzzChoices& choices) const;
  // One value as a line gives it after its '=': number or word, blanks and quotes.
  std::string value(FuzzChoices& choices) const;
  // A section or key name as a line may give it: another case, blanks around.
  static std::string name(FuzzChoices& choices, const std::string& plain);
};

} // namespace qzfuzz
