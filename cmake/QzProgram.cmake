# qz_program(<target> <product name>): a program with the system's version block.
function(qz_program target product)
  qz_warnings(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(COMMAND qz_attach_version)
    qz_attach_version(${target} "${product}")
  endif()
endfunction()
