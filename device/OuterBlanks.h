// What a user types or a file holds often comes with blanks around it; the
// readers of such text take it whole once those are set aside, so that every
// reader agrees on which blanks they are.
#pragma once
#include <string_view>

// `text` without the blanks the C library's scanning functions skip (space,
// tab, line feed, vertical tab, form feed, carriage return) at either end.
std::wstring_view withoutOuterBlanks(std::wstring_view text);
