# cmake -DPROGRAM=path -P no_test_settings.cmake: fails, naming what it found, when the
# program's printable strings (as `strings` lists them) hold a QUORVEX_ setting name or
# a line of the test layout.
if(NOT DEFINED PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program to check: '${PROGRAM}'")
endif()
set(pattern "QUORVEX_[A-Z0-9_]+|Test layout")
file(STRINGS "${PROGRAM}" found REGEX "${pattern}")
set(names "")
foreach(text IN LISTS found)
  string(REGEX MATCHALL "${pattern}" matched "${text}")
  list(APPEND names ${matched})
endforeach()
if(names)
  list(REMOVE_DUPLICATES names)
  list(JOIN names ", " listed)
  message(FATAL_ERROR "${PROGRAM} names test settings: ${listed}")
endif()
message(STATUS "${PROGRAM} names no test settings")
