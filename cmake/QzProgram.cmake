# qz_program(<target> <product name> [VERSION <a.b.c.d>]): a program with the
# system's version block; the version is the one the program's own title shows,
# the project version when none is given.
function(qz_program target product)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  qz_warnings(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  qz_attach_version(${target} "${product}" "${ARG_VERSION}")
endfunction()
