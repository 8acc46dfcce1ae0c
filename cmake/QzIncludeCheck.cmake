# Refuses an include that names its header by a path climbing out of a folder
# ("../gui/HexWord.h", "./../x.h", "qz/../../x.h"): such an include finds the
# header wherever the target's include folders end, so a folder could reach
# any layer. Every C and C++ source and header is read, whatever its
# extension. Run as a script at build time, before anything of the product
# compiles:
#   cmake -DQZ_CHECK_DIRS=<dir>|<dir>... [-DQZ_CHECK_STAMP=<file>] -P QzIncludeCheck.cmake
string(REPLACE "|" ";" _dirs "${QZ_CHECK_DIRS}")
# The extensions compilers take as C or C++ sources and headers, in lower case.
set(_extensions c cc cp cpp cxx c++ h hh hp hpp hxx h++ inc inl ipp tcc tpp ixx cppm)
list(JOIN _extensions "|" _extension_pattern)
string(REPLACE "+" "\\+" _extension_pattern "${_extension_pattern}")
# An include (or include_next) whose path, between quotes or angle brackets,
# has ".." as a whole component, with either separator.
set(_climbing "^[ \t]*#[ \t]*include(_next)?[ \t]*[\"<]([^\">]*[/\\\\])?\\.\\.([/\\\\]|[\">])")
set(_found)
foreach(_dir ${_dirs})
  file(GLOB_RECURSE _files ${_dir}/*)
  foreach(_file ${_files})
    get_filename_component(_name ${_file} NAME)
    string(TOLOWER "${_name}" _name)
    if(NOT _name MATCHES "\\.(${_extension_pattern})$")
      continue()
    endif()
    file(STRINGS ${_file} _lines REGEX "${_climbing}")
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
