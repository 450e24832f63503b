/*
 * Loads a DLL, calls one of its functions and frees it over and over, and compares the process's
 * TLS index, handles, heap and private bytes after the warm-up with those at the end.
 * RunLoadCycles does the loading and takes both measurements, Growth turns them into a verdict,
 * and ReaderCalls supplies the calls for the reader DLL. Failures travel as text throughout, with
 * an empty string for success.
 */
#include "LoadCycles.h"

#include "ProcessResources.h"

#include "AdvancedEntrySilentReader.h"

#include <cstring>

namespace TestSupport {

namespace {

// Takes an index and gives it straight back, so the probe itself keeps none. An index still held
// by an unloaded DLL shows up as a different number here. TLS_OUT_OF_INDEXES is returned as it is
// and must not be freed.
DWORD LowestFreeTlsIndex()
{
    const DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    return index;
}

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string Status(const char* function, int status, std::initializer_list<int> expected)
{
    for (const int allowed : expected)
        if (status == allowed)
            return "";
    return std::string(function) + " gave " + std::to_string(status);
}

}  // namespace

ProcessCounts MeasureProcess()
{
    return ProcessCounts{LowestFreeTlsIndex(), HandleCount(), HeapBytesInUse(), CommittedPrivateBytes()};
}

std::string Show(const ProcessCounts& c)
{
    return "TLS index " + std::to_string(c.tls) + ", handles " + std::to_string(c.handles) + ", heap bytes " +
           std::to_string(c.heap) + ", private bytes " + std::to_string(c.privateBytes);
}

LoadCycleRun RunLoadCycles(const std::string& dll, const std::vector<ModuleCall>& calls, int cycles, int warmUp)
{
    LoadCycleRun run;
    const char* name = std::strrchr(dll.c_str(), '\\');
    name = name ? name + 1 : dll.c_str();
    for (int i = 0; i < cycles; ++i) {
        // Measured before this cycle's load, while the DLL is out of the process: with a warm-up
        // of 100, cycles 0 to 99 are done. `cycles` must be greater than `warmUp`, or this
        // measurement is never taken.
        if (i == warmUp)
            run.afterWarmUp = MeasureProcess();
        const HMODULE module = LoadLibraryA(dll.c_str());
        if (!module) {
            run.failure = "cycle " + std::to_string(i) + ": LoadLibrary failed with " + std::to_string(GetLastError());
            return run;
        }
        // Goes round the list, which must not be empty: with 8 calls, cycle 10 makes call 2. An
        // empty ModuleCall stands for a load without a call.
        const ModuleCall& call = calls[static_cast<size_t>(i) % calls.size()];
        const std::string failed = call ? call(module) : std::string();
        // Freed before the call's own failure is looked at, so that a failed call leaves no load
        // behind.
        if (!FreeLibrary(module) && run.failure.empty())
            run.failure = "cycle " + std::to_string(i) + ": FreeLibrary failed";
        if (!failed.empty()) {
            run.failure = "cycle " + std::to_string(i) + ": " + failed;
            return run;
        }
        // A module still found here holds a further reference; later cycles would only raise its
        // count instead of loading it afresh.
        if (GetModuleHandleA(name)) {
            run.failure = "cycle " + std::to_string(i) + ": the module stays loaded";
            return run;
        }
    }
    run.atEnd = MeasureProcess();
    return run;
}

std::string Growth(const LoadCycleRun& run)
{
    const ProcessCounts& a = run.afterWarmUp;
    const ProcessCounts& b = run.atEnd;
    std::string grew;
    if (b.tls != a.tls)
        grew += "TLS indexes are kept; ";
    // One percent is allowed, in whole numbers: 250 handles may become 252 but not 253, and below
    // 100 none may be added. A negative count is reported as growth too.
    if (a.handles < 0 || b.handles > a.handles + a.handles / 100)
        grew += "handles are kept; ";
    if (a.heap < 0 || b.heap < 0 || b.heap > a.heap + a.heap / 100)
        grew += "heap memory is kept; ";
    if (b.privateBytes > a.privateBytes + a.privateBytes / 100)
        grew += "private bytes grow; ";
    if (!grew.empty())
        grew += "after the warm-up: " + Show(a) + "; at the end: " + Show(b);
    return grew;
}

// The lambdas hold their own copy of appName, so the list may outlive the argument.
std::vector<ModuleCall> ReaderCalls(const std::wstring& appName)
{
    typedef int(__cdecl * FolderFn)(wchar_t*, size_t*);
    typedef int(__cdecl * NamedFn)(const wchar_t*, wchar_t*, size_t*);
    typedef int(__cdecl * ReadFn)(const wchar_t*, char*, size_t*);
    typedef int(__cdecl * ValueFn)(const char*, size_t, int, int, void*, size_t*);
    typedef const char*(__cdecl * TextFn)(int);
    typedef int(__cdecl * VersionFn)(unsigned*, unsigned*, unsigned*);
    return {
        ModuleCall(),
        [](HMODULE m) {
            wchar_t buffer[MAX_PATH];
            size_t size = MAX_PATH;
            return Status("AesrRegisteredDataFolder",
                          Export<FolderFn>(m, "AesrRegisteredDataFolder")(buffer, &size), {AESR_OK, AESR_NOT_FOUND});
        },
        [appName](HMODULE m) {
            wchar_t buffer[MAX_PATH];
            size_t size = MAX_PATH;
            // Another test may have taken the common documents folder away.
            return Status("AesrAppDataFolder", Export<NamedFn>(m, "AesrAppDataFolder")(appName.c_str(), buffer, &size),
                          {AESR_OK, AESR_NO_DOCUMENTS_FOLDER});
        },
        [appName](HMODULE m) {
            // No buffer and a size of 0: the call has to answer that the buffer is too small.
            size_t size = 0;
            return Status("AesrIndexFilePath", Export<NamedFn>(m, "AesrIndexFilePath")(appName.c_str(), nullptr, &size),
                          {AESR_BUFFER_TOO_SMALL, AESR_NO_DOCUMENTS_FOLDER});
        },
        [](HMODULE m) {
            char bytes[64];
            size_t size = sizeof bytes;
            return Status("AesrReadIndexFile",
                          Export<ReadFn>(m, "AesrReadIndexFile")(L"C:\\no such folder\\index.dat", bytes, &size),
                          {AESR_NOT_FOUND});
        },
        [](HMODULE m) {
            // The terminating zero is left out of the length passed below.
            const char file[] = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Material\"\r\n";
            wchar_t buffer[64];
            size_t size = 64;
            return Status("AesrIndexValue",
                          Export<ValueFn>(m, "AesrIndexValue")(file, sizeof file - 1, AESR_MATERIALPATH, AESR_PATH,
                                                               buffer, &size),
                          {AESR_OK});
        },
        [](HMODULE m) {
            const char* text = Export<TextFn>(m, "AesrStatusText")(AESR_NOT_FOUND);
            return text && std::strcmp(text, "not found") == 0 ? "" : "AesrStatusText gave another text";
        },
        [](HMODULE m) {
            unsigned major = 0, minor = 0, patch = 0;
            return Status("AesrVersion", Export<VersionFn>(m, "AesrVersion")(&major, &minor, &patch), {AESR_OK});
        },
    };
}

}  // namespace TestSupport
