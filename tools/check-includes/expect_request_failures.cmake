# Runs the request-layer check on the fixture tree and passes when it fails
# naming exactly the files that send a request of their own.
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${FIXTURE}/src -DLIST=${LIST} -P ${CHECK}
  RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the request-layer check should have failed")
endif()
set(expected
  "community/LMRFooViewController.cpp: sends a request of its own (send it with requests::send, from its request layer): auto client = HTTPManager::manager(this);"
  "shell/Ping.cpp: sends a request of its own (send it with requests::send, from its request layer): const QVariantMap sent = Function::commonParameters({});"
  "2 file(s) outside the request layers")
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the report: ${line}")
  endif()
endforeach()
# The transport and requests::send may name the factory.
set(out "\n${out}")
foreach(good "core/" "community/FooRequests.cpp")
  string(FIND "${out}" "\n${good}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "named although it is allowed: ${good}")
  endif()
endforeach()
