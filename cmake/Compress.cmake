# varnok52_install_gzipped(FILE DESTINATION [RENAME NAME] [COMPONENT C]): installs FILE as NAME.gz
# (NAME is FILE's own name by default; with COMPONENT, only when that component is installed by
# name), compressed as Debian wants man pages and changelogs: best
# compression, and neither name nor time stored, so the bytes depend on the content alone.
varnok52_require_program(VARNOK52_GZIP gzip gzip)
function(varnok52_install_gzipped file destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "RENAME;COMPONENT" "")
  get_filename_component(name ${file} NAME)
  if(arg_RENAME)
    set(name ${arg_RENAME})
  endif()
  # A folder for each destination, so that one file can be installed in several.
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${destination}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${destination}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
    COMMAND ${VARNOK52_GZIP} -9nf ${copy}
    DEPENDS ${file}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzipped_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${copy}.gz)
  if(arg_COMPONENT)
    install(FILES ${copy}.gz DESTINATION ${destination} COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
  else()
    install(FILES ${copy}.gz DESTINATION ${destination})
  endif()
endfunction()
