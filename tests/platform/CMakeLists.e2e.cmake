# The end-to-end test of the terminal backend: the real scoreloom executable run in tmux.
add_executable(terminal_e2e_test ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e_test.cpp)
target_link_libraries(terminal_e2e_test PRIVATE scoreloom_e2e GTest::gtest_main)
target_compile_definitions(terminal_e2e_test PRIVATE SCORELOOM_EXE="$<TARGET_FILE:scoreloom>")
add_dependencies(terminal_e2e_test scoreloom)
gtest_discover_tests(terminal_e2e_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The code page 437 table and the key decoder, which the terminal backend uses.
add_executable(tty_tests ${CMAKE_CURRENT_LIST_DIR}/tty/cp437_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tty/key_decoder_test.cpp)
target_link_libraries(tty_tests PRIVATE scoreloom_platform GTest::gtest_main)
target_include_directories(tty_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
gtest_discover_tests(tty_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
