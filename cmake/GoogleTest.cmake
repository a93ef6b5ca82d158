# GoogleTest from the sources Debian's googletest package installs, built with
# this build's compiler and flags (MinGW for Windows, sanitizers natively).
set(PARVELO_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${PARVELO_GTEST_SOURCE}/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${PARVELO_GTEST_SOURCE}: run scripts/setup first")
endif()
add_library(gtest STATIC ${PARVELO_GTEST_SOURCE}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${PARVELO_GTEST_SOURCE}/include PRIVATE ${PARVELO_GTEST_SOURCE})
target_link_libraries(gtest PUBLIC Threads::Threads)
target_compile_options(gtest PRIVATE -w)
add_library(gtest_main STATIC ${PARVELO_GTEST_SOURCE}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
target_compile_options(gtest_main PRIVATE -w)
