// Overruns a local array, as a stack-smashing bug would. Built with the program's own
// flags, it must be stopped by the stack protector, whose runtime ends the process on an
// illegal instruction; if it returns or dies otherwise, the protection is gone.
#include <cstring>

int main(int argc, char**)
{
    char buffer[16];
    volatile std::size_t length = sizeof buffer + 32 * static_cast<std::size_t>(argc);
    std::memset(buffer, 'x', length);
    return buffer[0] == 'y';
}
