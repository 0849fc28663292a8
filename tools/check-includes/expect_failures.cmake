# Runs the include check on the fixture tree and passes when it fails naming
# exactly the includes that point the wrong way.
set(widgets ${WIDGETS})
execute_process(COMMAND ${CHECK} --src ${FIXTURE}/src --layers ${LAYERS} ${widgets}
  RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
message("${out}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the check should have failed (status 1), gave ${result}")
endif()
set(expected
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
  "3 screen(s) opened by name")
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the report: ${line}")
  endif()
endforeach()
# Includes that follow the order are not named (at the start of a line).
set(out "\n${out}")
foreach(good "pictures/Opener.cpp:1:" "pictures/Opener.cpp:3:" "pictures/Opener.cpp:7:" "shell/Opener.cpp:" "core/Views.cpp:1:" "core/Requests.h:" "core/Requests.cpp:1:" "core/Views.cpp:5:" "core/Requests.cpp:3:" "community/" "game/" "daily_news/"
    "platform/ui/Button.h:" "platform/web/WebView.h:")
  string(FIND "${out}" "\n${good}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "named although it follows the order: ${good}")
  endif()
endforeach()

# The link check on the fixture's links: the core linking the web library and
# a widget library, and through them its tests, and the tests' base linking
# widgets, must fail, naming each link and
# the way down to what it must not reach.
execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${LINK_RULES} -DLINKED=${FIXTURE}/target-links.txt
  -P ${LINK_CHECK} RESULT_VARIABLE result ERROR_VARIABLE out OUTPUT_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the link check should have failed")
endif()
set(expected
  "lumora_core must not link lumora_platform_web"
  "lumora_core must not link Qt6::Widgets"
  "lumora_extra: no rule says what it may link"
  "lumora_core reaches Qt6::Widgets: lumora_core -> Qt6::Widgets"
  "lumora_core reaches Qt6::WebEngineWidgets: lumora_core -> lumora_platform_web -> Qt6::WebEngineWidgets"
  "tests_core reaches Qt6::WebEngineWidgets: tests_core -> lumora_core -> lumora_platform_web -> Qt6::WebEngineWidgets"
  "lumora_test_base must not link Qt6::Widgets"
  "tests_core reaches Qt6::Widgets: tests_core -> lumora_test_base -> Qt6::Widgets"
  "15 link(s) against the rules")
foreach(line ${expected})
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the link report: ${line}")
  endif()
endforeach()
# Links that follow the rules, and programs without a rule, are not named.
set(out "\n${out}")
foreach(good "lumora_shell" "tests_shell" "lumora_platform_")
  string(FIND "${out}" "\n${good}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "named although it follows the rules: ${good}")
  endif()
endforeach()
