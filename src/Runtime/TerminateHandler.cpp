// The shipped DLLs' terminate handler. libstdc++'s default one prints the
// type of the exception that ended the program, and for that links in the
// whole C++ demangler (a third of a DLL). Nothing of a shipped DLL reaches
// std::terminate in normal work (the exports catch every exception), and a
// process inside an installer has no console to print to, so this handler
// just ends the process as the default one does after printing.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
