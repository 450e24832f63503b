// A DLL linked with the tests' runtime (the posix thread model, winpthreads)
// and a thread_local: what scripts/check-dll.sh must refuse to ship.
#include <mutex>

namespace {
std::mutex g_lock;
}

extern "C" __declspec(dllexport) int __cdecl Count()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    thread_local int count = 0;
    return ++count;
}
