# -DTESSAVRO_SANITIZE=ON builds the native code and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every finding stops the process with a non-zero status, so
# a test that triggers one fails instead of printing a warning nobody reads.
option(TESSAVRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (native only)" OFF)
if(TESSAVRO_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "TESSAVRO_SANITIZE is for the native build; MinGW has no sanitizer runtime")
  endif()
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${sanitize_flags} -fno-omit-frame-pointer -g)
  add_link_options(${sanitize_flags})
endif()
