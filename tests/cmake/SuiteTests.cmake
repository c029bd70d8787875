# Run by CTest before the tests of one test program: lists the program's test
# suites and adds one CTest test per suite. A process per test started the
# program, its QApplication and, sanitized, its leak check at exit some nine
# hundred times, which was much of a run on a small machine; a suite's tests
# share a fixture and run one after another. The suites in SUITE_APART keep a
# process per test: each of their tests starts the program anew (a first run
# in a fresh home), which Qt's settings paths, fixed at first use, allow only
# once a process.
#
# Expects: SUITE_PROGRAM, SUITE_PREFIX, SUITE_TIMEOUT, SUITE_APART (a list),
# SUITE_FILE (the CTest script it writes and that the caller includes).
execute_process(
  COMMAND "${SUITE_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  # A program that cannot list its tests fails as a test of its own, with the reason.
  file(WRITE "${SUITE_FILE}.failure" "${SUITE_PROGRAM} --gtest_list_tests: ${result}\n${errors}")
  file(WRITE "${SUITE_FILE}"
    "add_test([==[${SUITE_PREFIX}listing]==] /bin/sh -c [==[cat \"$0\"; exit 1]==] [==[${SUITE_FILE}.failure]==])\n")
  return()
endif()
file(REMOVE "${SUITE_FILE}.failure")

function(add_one name filter)
  string(APPEND script
    "add_test([==[${SUITE_PREFIX}${name}]==] [==[${SUITE_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${SUITE_PREFIX}${name}]==] PROPERTIES TIMEOUT ${SUITE_TIMEOUT})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(apart -1)
foreach(line IN LISTS lines)
  # Suites stand at the start of a line and end with a dot, perhaps followed by
  # a comment naming a type parameter; their tests are indented under them,
  # perhaps followed by a comment naming a value parameter.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND SUITE_APART "${suite}" apart)
    if(apart EQUAL -1)
      add_one("${suite}" "${suite}.*")
    endif()
  elseif(NOT apart EQUAL -1 AND line MATCHES "^  ([A-Za-z0-9_/]+)( .*)?$")
    add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${SUITE_FILE}" "${script}")
