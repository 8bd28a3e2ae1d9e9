// What the program does with an exception nobody caught. Every exception the program expects is
// caught where it can arise (the tag reader, the answer reader); one that still escapes ends the
// program. The library's default handler names the exception's type first, and with that links
// a whole C++ name demangler and the formatted printing it uses, a tenth of the program's size.
// Defining the handler here, in the program's own objects, keeps the library's out of the link.
#include <cstdio>
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::fputs("sorivel-lyrics: stopped by an error it did not expect\n", stderr);
    std::abort();
}
} // namespace __gnu_cxx
