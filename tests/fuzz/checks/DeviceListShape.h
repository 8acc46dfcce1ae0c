// devices.json texts built from fuzz choices: a list of entries whose fields
// are each there, missing, of another kind or given twice, with numbers in
// the forms a file may give them (JSON numbers, fractions, decimal and "0x"
// texts, signs, the ends of the ranges) and texts with escapes and other
// scripts. Without choices the text is a list of one whole, plain entry,
// each field holding what a new entry does not (a reader that drops a
// field shows at once).
// The layout comes first (the number of entries, changes to their fields,
// the list's own shape), then the values, so that a field missing, twice or of another kind is a
// few bytes away whichever field it is.
#pragma once
#include <string>

#include "FuzzChoices.h"

namespace qzfuzz {

std::string shapedDeviceList(FuzzChoices& choices);

} // namespace qzfuzz
