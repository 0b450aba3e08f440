# quorvane_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [XVFB] [TIMEOUT s])
#
# One Qt Test executable per subject. Every run gets a fresh temporary HOME,
# XDG folders and QUORVANE_CONFIG_DIR, the offscreen platform and a French
# UTF-8 locale; XVFB starts a private X server for tests that need a real one.
set(QUORVANE_TEST_RUNNER ${CMAKE_SOURCE_DIR}/scripts/run-test.sh)
set(QUORVANE_TEST_DATA ${CMAKE_SOURCE_DIR}/tests/data)

find_package(Qt6 REQUIRED COMPONENTS Test)

function(quorvane_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quorvane_testsupport Qt6::Test)
  target_compile_definitions(${T_NAME} PRIVATE QUORVANE_TEST_DATA="${QUORVANE_TEST_DATA}"
                             QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  quorvane_warnings(${T_NAME})
  # Any test may show or read a PDF, which goes through the helper program.
  if(TARGET quorvane-pdf-reader)
    add_dependencies(${T_NAME} quorvane-pdf-reader)
  endif()
  set(mode --offscreen)
  if(T_XVFB)
    set(mode --xvfb)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${QUORVANE_TEST_RUNNER} ${mode} -- $<TARGET_FILE:${T_NAME}>)
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_XVFB)
    # Real windows wait on paints and window-manager round trips: they run
    # one at a time so that a loaded machine cannot starve them.
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
