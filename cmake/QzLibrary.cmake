# qz_glob_sources(<out> <dir>): the sources of a folder; one class per .h/.cpp
# pair keeps this list honest. A folder without sources stops the build.
function(qz_glob_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _src)
    message(FATAL_ERROR "No sources in ${dir}")
  endif()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# qz_library(<target> <dir> [DEPS ...]): a static library of every .cpp in
# <dir>, which is also its public include folder.
function(qz_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qz_glob_sources(_src ${dir})
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  qz_warnings(${target})
endfunction()

# qz_split_library(<target> <dir> [DEPS ...]): a library that some programs may
# use only in part. Its code is <target>_code, whose own sources see <dir>;
# <target> offers that code with all of <dir>'s headers, and qz_header_view
# offers it with some of them.
function(qz_split_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qz_glob_sources(_src ${dir})
  add_library(${target}_code STATIC ${_src})
  set_target_properties(${target}_code PROPERTIES OUTPUT_NAME ${target})
  target_include_directories(${target}_code PRIVATE ${dir})
  target_link_libraries(${target}_code PUBLIC ${ARG_DEPS})
  qz_warnings(${target}_code)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${dir})
  target_link_libraries(${target} INTERFACE ${target}_code)
  set_target_properties(${target} PROPERTIES QZ_HEADER_FOLDER ${dir})
endfunction()

# qz_header_view(<view> <library> ONLY <header>... | EXCEPT <header>...): a
# split library's code with only the named headers, or all but the named ones,
# for a program whose row names only part of the library. The headers are
# offered as links in a folder of the view's own; a header there finds only
# the headers beside it, so one that needs a header outside the view does not
# compile either.
function(qz_header_view view library)
  cmake_parse_arguments(ARG "" "" "ONLY;EXCEPT" ${ARGN})
  get_target_property(_dir ${library} QZ_HEADER_FOLDER)
  if(ARG_ONLY)
    set(_headers ${ARG_ONLY})
  else()
    file(GLOB _headers CONFIGURE_DEPENDS RELATIVE ${_dir} ${_dir}/*.h)
    list(REMOVE_ITEM _headers ${ARG_EXCEPT})
  endif()
  set(_root ${CMAKE_CURRENT_BINARY_DIR}/views/${view})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root})
  foreach(_header ${_headers})
    if(NOT EXISTS ${_dir}/${_header})
      message(FATAL_ERROR "${view}: no header ${_header} in ${_dir}")
    endif()
    file(CREATE_LINK ${_dir}/${_header} ${_root}/${_header} SYMBOLIC)
  endforeach()
  add_library(${view} INTERFACE)
  target_include_directories(${view} INTERFACE ${_root})
  target_link_libraries(${view} INTERFACE ${library}_code)
endfunction()
