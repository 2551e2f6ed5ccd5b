# wall_clock(TARGET BITS) builds wall_clock.so into the current binary folder: the
# preload of tests/wall_clock.c that stops or shifts a program's wall clock, for the
# host's BITS-bit programs, with the host's compiler whatever the tree's toolchain.
function(wall_clock target bits)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wall_clock.so)
  add_custom_command(
    OUTPUT ${out}
    COMMAND cc -m${bits} -O2 -Wall -Wextra -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector
            -o ${out} ${PROJECT_SOURCE_DIR}/tests/wall_clock.c
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/wall_clock.c
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
