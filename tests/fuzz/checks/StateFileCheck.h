// The virtual controller's state-file loader (a controller's JSON file in
// the state root, as a person may edit it). The input is the file's text.
#pragma once
#include <string>
#include <string_view>

namespace qzfuzz {

// A file that does not load is left as it is; one that loads is written back
// as the canonical text of its state, which loads as the same state. And a
// factory controller's file with one number field set from the input's first
// bytes loads exactly when the number is inside that field's documented
// range, and then holds it. An input that starts with a control character is
// instead the choices of some fields of a factory controller's file and their
// numbers (range ends and their neighbours among them), with the same rule:
// the file loads exactly when every number is in its range.
std::string checkStateFile(std::string_view input);

} // namespace qzfuzz
