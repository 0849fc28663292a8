# Runs the wait check on its fixture tree and passes when it fails naming
# exactly the fixture's lines marked "// BAD", each by its own line, and
# nothing of the folder it is told to skip or of the kit's starter.
#   cmake -DCHECK=<lumora-check-waits> -DFIXTURE=<tests/data/wait-fixture> -P check_waits_fixture.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${CHECK} --root ${FIXTURE} --skip data --starter support/Starter.h
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
message("${out}${errors}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the wait check should have failed (status 1), gave ${result}")
endif()

file(GLOB_RECURSE files RELATIVE ${FIXTURE} ${FIXTURE}/*.cpp ${FIXTURE}/*.h)
set(marked 0)
foreach(file ${files})
  if(NOT file MATCHES "^data/")
    file(STRINGS ${FIXTURE}/${file} bad REGEX "// BAD$")
    list(LENGTH bad n)
    math(EXPR marked "${marked} + ${n}")
  endif()
endforeach()
if(marked EQUAL 0)
  message(FATAL_ERROR "the fixture ${FIXTURE} marks no line BAD")
endif()

# Each line the check names ends with the text of the line it names (its
# semicolons, which would split a CMake list, read as commas).
string(REPLACE ";" "," listed "${out}")
string(REGEX MATCHALL "[^\n]+" reported "${listed}")
set(named 0)
foreach(line ${reported})
  if(NOT line MATCHES "^[^ :]+:[0-9]+: ")
    continue()
  endif()
  if(line MATCHES "^data/")
    message(FATAL_ERROR "the wait check names a file of the folder it skips: ${line}")
  elseif(NOT line MATCHES "// BAD$")
    message(FATAL_ERROR "the wait check names a line that waits by the kit's bound: ${line}")
  endif()
  math(EXPR named "${named} + 1")
endforeach()
if(NOT named EQUAL marked)
  message(FATAL_ERROR "the wait check names ${named} lines, the fixture marks ${marked}")
endif()
message("the wait check names the ${marked} lines of the fixture that wait by a bound of their own or start a process outside the kit, and no other")
