# The entries of a test program's classes, as tests/CMakeLists.txt makes them
# from the lines that start with LUMORA_TEST(: one of its three classes.
add_test(fixture.AtTheStartTest "tests_fixture" "AtTheStartTest")
set_tests_properties(fixture.AtTheStartTest PROPERTIES LABELS "fixture")
add_test(other.IndentedTest "tests_other" "IndentedTest")
