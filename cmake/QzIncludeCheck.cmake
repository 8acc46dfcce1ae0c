# Refuses an include that names its header by a path climbing out of the
# including file's folder ("../gui/HexWord.h"): such an include finds the
# header wherever the target's include folders end, so a folder could reach
# any layer. Run as a script at build time:
#   cmake -DQZ_CHECK_DIRS=<dir>|<dir>... [-DQZ_CHECK_STAMP=<file>] -P QzIncludeCheck.cmake
string(REPLACE "|" ";" _dirs "${QZ_CHECK_DIRS}")
set(_found)
foreach(_dir ${_dirs})
  file(GLOB_RECURSE _files ${_dir}/*.h ${_dir}/*.cpp)
  foreach(_file ${_files})
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
    foreach(_line ${_lines})
      string(STRIP "${_line}" _line)
      list(APPEND _found "  ${_file}: ${_line}")
    endforeach()
  endforeach()
endforeach()
if(_found)
  list(JOIN _found "\n" _text)
  message(FATAL_ERROR "An include climbs out of its folder; name the header alone, "
                      "from a layer the target may use:\n${_text}")
endif()
if(QZ_CHECK_STAMP)
  file(TOUCH ${QZ_CHECK_STAMP})
endif()
