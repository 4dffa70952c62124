# The tests of plain programs, in a sanitized build: a build of the project
# of its own in plain/ of this folder, with the same compiler and without
# the sanitizers, that makes only them (TESSARIN_PLAIN_PART) and the
# programs they start. It is made with this build, sharing its jobs, and
# ctest here runs its tests with the rest.
include(ExternalProject)
set(plain_build ${PROJECT_BINARY_DIR}/plain)
ExternalProject_Add(tessarin_plain_part
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${plain_build}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DTESSARIN_PLAIN_PART=ON
             -DTESSARIN_WERROR=${TESSARIN_WERROR}
             -DTESSARIN_SYSTEM_SETTINGS=${TESSARIN_SYSTEM_SETTINGS}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON)

# Until the plain part is made, a failing test stands for its tests, which
# ctest would otherwise leave out without a word.
set(plain_tests ${CMAKE_CURRENT_BINARY_DIR}/plain_tests.cmake)
file(WRITE ${plain_tests} "\
if(EXISTS \"${plain_build}/tests/CTestTestfile.cmake\")
  subdirs(\"${plain_build}/tests\")
else()
  add_test(plain_part_not_built /bin/sh -c \"echo 'build the asan preset whole: ${plain_build} is not made'; exit 1\")
  set_tests_properties(plain_part_not_built PROPERTIES LABELS fault)
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${plain_tests})
