# What the build needs from the system, found once each. A missing one stops the configure at
# once, naming the Debian package that brings it (scripts/debian-packages.txt lists them all), so
# a build never fails half-way for want of a tool.

# varnok52_require_program(VARIABLE PROGRAM PACKAGE): PROGRAM's path in VARIABLE.
function(varnok52_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install Debian's ${package} (scripts/setup does)")
  endif()
endfunction()

# varnok52_require_package(NAME PACKAGE [find_package arguments...]): find_package(NAME ...).
macro(varnok52_require_package name package)
  find_package(${name} ${ARGN})
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install Debian's ${package} (scripts/setup does)")
  endif()
endmacro()

# Python: Debian's own interpreter, where the python3-* packages put their modules (a pyenv or
# virtual environment's python3 earlier in PATH has none of them); -DPython3_EXECUTABLE=... for
# another. Every script of the build and the tests runs under this one (Python3::Interpreter).
macro(varnok52_require_python)
  if(EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the build and tests run")
  endif()
  varnok52_require_package(Python3 python3 COMPONENTS Interpreter)
endmacro()

# varnok52_require_python_modules(MODULE PACKAGE [MODULE PACKAGE]...): each MODULE importable.
function(varnok52_require_python_modules)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs module package)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import ${module}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import ${module}: install Debian's "
                          "${package} (scripts/setup does)")
    endif()
  endwhile()
endfunction()
