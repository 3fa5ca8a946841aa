// The process entry point of a framework application. Kept in a file of its own so that test
// programs, which have their own main(), link the framework without it.
#include "framework/WinApp.h"

#include <cstdlib>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, lpCmdLine, nCmdShow);
}

// The C++ library's own handler for an exception that nobody catches writes the exception's
// demangled type to stderr before aborting. A GUI process has no stderr to read it on, and the
// demangler that handler brings is a twentieth of the release file; this one only aborts.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx
