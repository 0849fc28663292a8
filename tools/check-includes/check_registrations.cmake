# Fails naming every test class that a test program registers but that has no
# CTest entry of its own: the entries come from the lines of the test files
# that start with LUMORA_TEST(, so a registration written otherwise (indented,
# made by a macro) compiles, registers and never runs.
#   cmake -DCTEST=<ctest> -DTESTS=<folder of the CTestTestfile.cmake that
#     lists the entries> -DWORK=<scratch folder> -DPROGRAMS=<tests_a>|<tests_b>...
#     -P check_registrations.cmake
# A program tests_AREA lists its classes with --list-classes; its class CLASS
# needs the entry AREA.CLASS.
cmake_minimum_required(VERSION 3.20)

# ctest writes its log where it runs: in a scratch folder that reaches the
# entries through subdirs(), not in the build folder, whose log the ctest
# running this check is writing.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/CTestTestfile.cmake "subdirs(\"${TESTS}\")\n")
execute_process(COMMAND ${CTEST} --test-dir ${WORK} -N --show-only=json-v1
  RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest does not list the entries of ${TESTS}:\n${errors}")
endif()
set(entries "")
string(JSON count LENGTH "${listed}" tests)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${listed}" tests ${i} name)
    list(APPEND entries "${name}")
  endforeach()
endif()

string(REPLACE "|" ";" programs "${PROGRAMS}")
set(report "")
set(bad 0)
set(classes 0)
foreach(program ${programs})
  get_filename_component(name ${program} NAME)
  if(NOT name MATCHES "^tests_(.+)$")
    message(FATAL_ERROR "${program} is not a test program (tests_AREA)")
  endif()
  set(area ${CMAKE_MATCH_1})
  execute_process(COMMAND ${program} --list-classes
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(APPEND report "${name} does not list its test classes (--list-classes: ${result}): ${errors}\n")
    math(EXPR bad "${bad} + 1")
    continue()
  endif()
  string(REGEX MATCHALL "[^\n]+" registered "${out}")
  foreach(class ${registered})
    math(EXPR classes "${classes} + 1")
    if(NOT "${area}.${class}" IN_LIST entries)
      string(APPEND report "${name} registers the test class ${class}, which has no CTest entry "
        "${area}.${class} and so never runs: register it with LUMORA_TEST(${class}) at the start of a line "
        "of a tests/${area}/tst_*.cpp file\n")
      math(EXPR bad "${bad} + 1")
    endif()
  endforeach()
endforeach()
if(bad GREATER 0)
  message("${report}${bad} registered test class(es) without a CTest entry")
  message(FATAL_ERROR "see above")
endif()
list(LENGTH programs n)
message("each of the ${classes} test classes of the ${n} test programs has its CTest entry")
