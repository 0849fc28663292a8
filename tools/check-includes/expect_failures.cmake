# Runs the checks on their fixture trees and passes when each fails naming
# exactly what breaks its rules.
#   WHICH=includes: the include check and the link check (CHECK, FIXTURE,
#     LAYERS, WIDGETS, LINK_RULES, LINK_CHECK)
#   WHICH=requests: the request-layer check (CHECK, FIXTURE, LIST)
#   WHICH=registrations: the check that every registered test class has its
#     CTest entry (CHECK, CTEST, FIXTURE, WORK)

# Runs COMMAND; fails unless it failed (with STATUS, when given), its report
# holds every line of REPORTS and no line of it starts with one of NOT_NAMED.
# (A line may not hold a ';': it would split the list.)
function(expect_failure what)
  cmake_parse_arguments(E "" "STATUS" "COMMAND;REPORTS;NOT_NAMED" ${ARGN})
  execute_process(COMMAND ${E_COMMAND} RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
  message("${out}")
  if(DEFINED E_STATUS AND NOT result EQUAL E_STATUS)
    message(FATAL_ERROR "the ${what} should have failed (status ${E_STATUS}), gave ${result}")
  elseif(result EQUAL 0)
    message(FATAL_ERROR "the ${what} should have failed")
  endif()
  foreach(line IN LISTS E_REPORTS)
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "missing from the ${what} report: ${line}")
    endif()
  endforeach()
  set(out "\n${out}")
  foreach(good IN LISTS E_NOT_NAMED)
    string(FIND "${out}" "\n${good}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${what} named what follows its rules: ${good}")
    endif()
  endforeach()
endfunction()

if(WHICH STREQUAL "includes")
  set(widgets ${WIDGETS})
  # Includes that follow the order are not named.
  expect_failure("include check" STATUS 1
    COMMAND ${CHECK} --src ${FIXTURE}/src --layers ${LAYERS} ${widgets}
    REPORTS
      "core/Requests.cpp:4: core must not include \"shell/Tabs.h\" of shell"
      "core/Views.cpp:2: core must not include \"platform/ui/Button.h\" of platform_ui"
      "core/Views.cpp:3: core uses no widget, but this brings one in: <QLabel>"
      "core/Views.cpp:4: core must not include \"platform/web/WebView.h\" of platform_web"
      "shell/Tabs.h:3: shell must not include \"community/Thread.h\" of community"
      "platform/base/Scheduler.h:4: platform_base must not include \"platform/ui/Button.h\" of platform_ui"
      "6 include(s) against the library order"
      "pictures/Opener.cpp:5: pictures names a screen to the registry (ScreenRegistry::make(): open it by its route in shell/Routes.h"
      "pictures/Opener.cpp:6: pictures names a screen to the registry (pushNamed): open it by its route in shell/Routes.h"
      "pictures/Opener.cpp:8: pictures names a screen to the registry (describeScreen(): open it by its route in shell/Routes.h"
      "3 screen(s) opened by name"
    NOT_NAMED "pictures/Opener.cpp:1:" "pictures/Opener.cpp:3:" "pictures/Opener.cpp:7:" "shell/Opener.cpp:"
      "core/Views.cpp:1:" "core/Requests.h:" "core/Requests.cpp:1:" "core/Views.cpp:5:" "core/Requests.cpp:3:"
      "community/" "game/" "daily_news/" "platform/ui/Button.h:" "platform/web/WebView.h:")

  # The link check on the fixture's links: the core linking the web library
  # and a widget library, and through them its tests, and the tests' base
  # linking widgets, must fail, naming each link and the way down to what it
  # must not reach. Programs that follow the rules, or have none, are not named.
  expect_failure("link check"
    COMMAND ${CMAKE_COMMAND} -DRULES=${LINK_RULES} -DLINKED=${FIXTURE}/target-links.txt -P ${LINK_CHECK}
    REPORTS
      "lumora_core must not link lumora_platform_web"
      "lumora_core must not link Qt6::Widgets"
      "lumora_extra: no rule says what it may link"
      "lumora_core reaches Qt6::Widgets: lumora_core -> Qt6::Widgets"
      "lumora_core reaches Qt6::WebEngineWidgets: lumora_core -> lumora_platform_web -> Qt6::WebEngineWidgets"
      "tests_core reaches Qt6::WebEngineWidgets: tests_core -> lumora_core -> lumora_platform_web -> Qt6::WebEngineWidgets"
      "lumora_test_base must not link Qt6::Widgets"
      "tests_core reaches Qt6::Widgets: tests_core -> lumora_test_base -> Qt6::Widgets"
      "15 link(s) against the rules"
    NOT_NAMED "lumora_shell" "tests_shell" "lumora_platform_")
elseif(WHICH STREQUAL "requests")
  # The transport and requests::send may name the transport, and a layer may
  # call requests::send and name the request layer's own types.
  expect_failure("request-layer check"
    COMMAND ${CMAKE_COMMAND} -DSRC=${FIXTURE}/src -DLIST=${LIST} -P ${CHECK}
    REPORTS
      "community/LMRFooViewController.cpp: reaches the transport (send through requests::, from its request layer): auto client = HTTPManager::manager(this)"
      "shell/Ping.cpp: reaches the transport (send through requests::, from its request layer): const QVariantMap sent = Function::commonParameters({})"
      "game/LMRBarHeaderView.cpp: reaches the transport (send through requests::, from its request layer): return HTTPRequestClient::isServiceUrl(url) ? withKeys(url) : url.toString()"
      "pictures/LikeHelper.h: reaches the transport (send through requests::, from its request layer): static HTTPOperationPtr postLike(const AlbumId& id)"
      "4 file(s) outside the request layers"
    NOT_NAMED "core/" "community/FooRequests.cpp" "game/LMRQuizViewController.cpp")
elseif(WHICH STREQUAL "registrations")
  # A class registered at the start of a line has its entry; the indented
  # one's namesake in another area is no entry of it.
  expect_failure("registration check"
    COMMAND ${CMAKE_COMMAND} -DCTEST=${CTEST} -DTESTS=${FIXTURE} -DWORK=${WORK}
      -DPROGRAMS=${FIXTURE}/tests_fixture -P ${CHECK}
    REPORTS
      "tests_fixture registers the test class IndentedTest, which has no CTest entry fixture.IndentedTest and so never runs"
      "tests_fixture registers the test class MadeByAMacroTest, which has no CTest entry fixture.MadeByAMacroTest and so never runs"
      "2 registered test class(es) without a CTest entry"
    NOT_NAMED "tests_fixture registers the test class AtTheStartTest")
else()
  message(FATAL_ERROR "WHICH must be includes, requests or registrations, not \"${WHICH}\"")
endif()
