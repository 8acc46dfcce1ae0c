// A climbing path between angle brackets.
#  include <../gui/HexWord.h>
