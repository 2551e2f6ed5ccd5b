# -DTESSAVRO_SANITIZE=ON builds the native code and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every finding stops the process with a non-zero status, so
# a test that triggers one fails instead of printing a warning nobody reads.
#
# Run as a script (cmake -DPROBE=... -DFAULT=... -DEXPECT=... -P sanitize.cmake), it is
# the check behind the sanitizer_* tests: the probe must die of FAULT with EXPECT in its
# report. Those tests fail if the flags are lost, so a green run is a sanitized run.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${PROBE} ${FAULT} RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_QUIET)
  if(result EQUAL 0 OR NOT report MATCHES "${EXPECT}")
    message(FATAL_ERROR "the planted ${FAULT} was not reported as \"${EXPECT}\" (exit ${result}):\n${report}")
  endif()
  return()
endif()

option(TESSAVRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (native only)" OFF)
if(TESSAVRO_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "TESSAVRO_SANITIZE is for the native build; MinGW has no sanitizer runtime")
  endif()
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Line tables only: a report still names each function and line. -O2 rather than the
  # sanitizers' usual -O1: on two cores the tests took 96 s of CPU rather than 125, the
  # build 68 s rather than 46.
  add_compile_options(${sanitize_flags} -fno-omit-frame-pointer -O2 -g1)
  add_link_options(${sanitize_flags})

  # One planted fault of each kind, built with the same flags as everything else.
  file(WRITE ${CMAKE_BINARY_DIR}/sanitizer_probe.cpp [=[
#include <climits>
#include <cstring>
// Ends with status 0 unless a sanitizer stops it, so a report that lets it go on fails too.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "overflow") == 0) {
        volatile int big = INT_MAX;
        volatile int sum = big + argc;
        (void)sum;
        return 0;
    }
    volatile int* values = new int[4]();
    delete[] values;
    (void)values[argc];
    return 0;
}
]=])
  add_executable(sanitizer_probe ${CMAKE_BINARY_DIR}/sanitizer_probe.cpp)
  foreach(planted "overflow;runtime error: signed integer overflow" "freed;AddressSanitizer: heap-use-after-free")
    list(GET planted 0 fault)
    list(GET planted 1 expect)
    add_test(NAME sanitizer_${fault} COMMAND ${CMAKE_COMMAND} -DPROBE=$<TARGET_FILE:sanitizer_probe>
      -DFAULT=${fault} "-DEXPECT=${expect}" -P ${CMAKE_CURRENT_LIST_FILE})
  endforeach()
endif()
