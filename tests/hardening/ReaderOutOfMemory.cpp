#include "ReaderOutOfMemory.h"

#include "AllocationFaults.h"
#include "ProcessResources.h"

#include "AdvancedEntrySilentReader.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace TestSupport {

namespace {

// The most allocations one call may try before the run gives up on it.
constexpr long kMaxAllocations = 400;
constexpr int kThreads = 8;
constexpr int kRoundsPerThread = 3;

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct ReaderCall {
    const char* name;
    std::function<int()> call;
    int normal;  // its status for the prepared state
};

std::vector<ReaderCall> Calls(HMODULE m, const std::wstring& appName, const std::wstring& indexPath)
{
    typedef int(__cdecl * FolderFn)(wchar_t*, size_t*);
    typedef int(__cdecl * NamedFn)(const wchar_t*, wchar_t*, size_t*);
    typedef int(__cdecl * ReadFn)(const wchar_t*, char*, size_t*);
    typedef int(__cdecl * ValueFn)(const char*, size_t, int, int, void*, size_t*);
    typedef const char*(__cdecl * TextFn)(int);
    typedef int(__cdecl * VersionFn)(unsigned*, unsigned*, unsigned*);
    const auto folder = Export<FolderFn>(m, "AesrRegisteredDataFolder");
    const auto appFolder = Export<NamedFn>(m, "AesrAppDataFolder");
    const auto indexFile = Export<NamedFn>(m, "AesrIndexFilePath");
    const auto read = Export<ReadFn>(m, "AesrReadIndexFile");
    const auto value = Export<ValueFn>(m, "AesrIndexValue");
    const auto text = Export<TextFn>(m, "AesrStatusText");
    const auto version = Export<VersionFn>(m, "AesrVersion");
    if (!folder || !appFolder || !indexFile || !read || !value || !text || !version)
        return {};
    return {
        {"AesrRegisteredDataFolder",
         [folder] {
             wchar_t buffer[MAX_PATH];
             size_t size = MAX_PATH;
             return folder(buffer, &size);
         },
         AESR_OK},
        {"AesrAppDataFolder",
         [appFolder, appName] {
             wchar_t buffer[MAX_PATH];
             size_t size = MAX_PATH;
             return appFolder(appName.c_str(), buffer, &size);
         },
         AESR_OK},
        {"AesrIndexFilePath",
         [indexFile, appName] {
             wchar_t buffer[MAX_PATH];
             size_t size = MAX_PATH;
             return indexFile(appName.c_str(), buffer, &size);
         },
         AESR_OK},
        {"AesrReadIndexFile",
         [read, indexPath] {
             std::vector<char> bytes(AESR_MAX_FILE_BYTES);
             size_t size = bytes.size();
             return read(indexPath.c_str(), bytes.data(), &size);
         },
         AESR_OK},
        {"AesrIndexValue",
         [value] {
             const char file[] = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Material\"\r\n";
             wchar_t buffer[64];
             size_t size = 64;
             return value(file, sizeof file - 1, AESR_MATERIALPATH, AESR_PATH, buffer, &size);
         },
         AESR_OK},
        {"AesrStatusText",
         [text] { return text(AESR_OUT_OF_MEMORY) && std::strlen(text(AESR_OUT_OF_MEMORY)) > 0 ? AESR_OK : -1; },
         AESR_OK},
        {"AesrVersion",
         [version] {
             unsigned major = 0, minor = 0, patch = 0;
             return version(&major, &minor, &patch);
         },
         AESR_OK},
    };
}

// One call with allocations failing from `n` on: its status, the refusals,
// the handles it added.
int RunFailingFrom(const ReaderCall& c, long n, long& refused, long& handlesMore)
{
    const long handles = HandleCount();
    FailAllocationsFrom(n);
    const int status = c.call();
    StopFailingAllocations();
    refused = RefusedAllocations();
    handlesMore = HandleCount() - handles;
    return status;
}

// Each call alone, for N = 0, 1, 2, ... until it sees no refusal.
void EachCallAlone(const std::vector<ReaderCall>& calls, std::string& failures)
{
    for (const ReaderCall& c : calls) {
        long n = 0;
        for (; n <= kMaxAllocations; ++n) {
            long refused = 0;
            long handlesMore = 0;
            const int status = RunFailingFrom(c, n, refused, handlesMore);
            const std::string run = std::string(c.name) + ", allocations failing from " + std::to_string(n) + ": ";
            // A handle Windows opens on a path's first use stays once; one
            // kept by the call shows again when the run is repeated.
            if (handlesMore != 0) {
                long refusedAgain = 0;
                RunFailingFrom(c, n, refusedAgain, handlesMore);
                if (handlesMore != 0)
                    failures += run + std::to_string(handlesMore) + " handles more after the call, each time it is run\n";
            }
            if (refused == 0) {
                if (status != c.normal)
                    failures += run + "no allocation failed, yet status " + std::to_string(status) + "\n";
                break;
            }
            if (status != AESR_OUT_OF_MEMORY)
                failures += run + std::to_string(refused) + " allocations refused, status " + std::to_string(status) +
                            " (not AESR_OUT_OF_MEMORY)\n";
        }
        if (n > kMaxAllocations)
            failures += std::string(c.name) + ": still allocating after " + std::to_string(kMaxAllocations) +
                        " allocations; the call never completes\n";
    }
}

struct ThreadWork {
    const std::vector<ReaderCall>* calls;
    HANDLE start;   // set once the count is armed
    HANDLE finish;  // set once it is disarmed again
    std::atomic<int> ready{0};
    std::atomic<int> running{0};
    std::atomic<int> wrong{0};
    std::atomic<int> statusSeen{0};
};

// The calls between `start` and `finish`, so that the thread's start and
// end (the DLLs' thread attach and detach) lie outside the failing run.
DWORD WINAPI CallEverything(void* parameter)
{
    ThreadWork& work = *static_cast<ThreadWork*>(parameter);
    work.ready.fetch_add(1);
    WaitForSingleObject(work.start, INFINITE);
    for (int round = 0; round < kRoundsPerThread; ++round)
        for (const ReaderCall& c : *work.calls) {
            const int status = c.call();
            if (status != c.normal && status != AESR_OUT_OF_MEMORY) {
                work.wrong.fetch_add(1);
                work.statusSeen.store(status);
            }
        }
    work.running.fetch_sub(1);
    WaitForSingleObject(work.finish, INFINITE);
    return 0;
}

// Eight threads calling every export at once, the count shared, failing
// from N on for N spread over the calls the threads make.
void ThreadsAtOnce(const std::vector<ReaderCall>& calls, std::string& failures, std::FILE* progress)
{
    const long handles = HandleCount();
    for (long n = 0; n <= kMaxAllocations; n = n < 8 ? n + 1 : n * 3 / 2) {
        // Left allocated when a thread may still be inside a call.
        auto* const work = new ThreadWork;
        work->calls = &calls;
        work->start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        work->finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE threads[kThreads] = {};
        int started = 0;
        for (; started < kThreads; ++started) {
            work->running.fetch_add(1);
            threads[started] = CreateThread(nullptr, 0, CallEverything, work, 0, nullptr);
            if (!threads[started]) {
                work->running.fetch_sub(1);
                break;
            }
        }
        while (work->ready.load() < started)
            Sleep(1);
        if (progress) {
            std::fprintf(progress, "%d threads, allocations failing from %ld\n", kThreads, n);
            std::fflush(progress);
        }
        FailAllocationsFrom(n);
        SetEvent(work->start);
        // Until every thread is through its calls; a thread that ends
        // inside one, or calls that take a minute, end the runs.
        std::string ended;
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (work->running.load() > 0 && ended.empty()) {
            for (int i = 0; i < started; ++i) {
                DWORD code = 0;
                if (WaitForSingleObject(threads[i], 0) == WAIT_OBJECT_0 && GetExitCodeThread(threads[i], &code))
                    ended = "a thread ended inside the reader, exit code " + std::to_string(code);
            }
            if (GetTickCount64() > deadline)
                ended = "the calls have not returned after 60 s";
            Sleep(1);
        }
        StopFailingAllocations();
        SetEvent(work->finish);
        if (started > 0)
            WaitForMultipleObjects(static_cast<DWORD>(started), threads, TRUE, ended.empty() ? INFINITE : 5000);
        for (int i = 0; i < started; ++i)
            CloseHandle(threads[i]);
        CloseHandle(work->start);
        CloseHandle(work->finish);
        const std::string run = std::to_string(kThreads) + " threads, allocations failing from " + std::to_string(n) + ": ";
        if (started < kThreads)
            failures += run + "only " + std::to_string(started) + " threads started\n";
        if (work->wrong.load() != 0)
            failures += run + std::to_string(work->wrong.load()) +
                        " calls gave neither their status nor AESR_OUT_OF_MEMORY (" + std::to_string(work->statusSeen.load()) +
                        ")\n";
        if (!ended.empty()) {
            failures += run + ended + "\n";
            return;
        }
        delete work;
    }
    const long handlesAfter = HandleCount();
    if (handlesAfter != handles)
        failures += "threads: handles " + std::to_string(handles) + " before, " + std::to_string(handlesAfter) + " after\n";
}

}  // namespace

std::string ReaderOutOfMemoryFailures(const std::string& dll, const std::wstring& appName, std::FILE* progress)
{
    const HMODULE module = LoadLibraryA(dll.c_str());
    if (!module)
        return dll + " did not load (" + std::to_string(GetLastError()) + ")\n";
    std::string failures;
    {
        const AllocationFaults faults(module);
        typedef int(__cdecl * NamedFn)(const wchar_t*, wchar_t*, size_t*);
        wchar_t indexPath[MAX_PATH] = L"";
        size_t size = MAX_PATH;
        const auto indexFile = Export<NamedFn>(module, "AesrIndexFilePath");
        const std::vector<ReaderCall> calls =
            indexFile && indexFile(appName.c_str(), indexPath, &size) == AESR_OK
                ? Calls(module, appName, indexPath)
                : std::vector<ReaderCall>();
        if (faults.Hooked().empty())
            failures += dll + " imports none of the allocators the hook reaches\n";
        else if (calls.empty())
            failures += dll + ": an export is missing, or AesrIndexFilePath fails for the prepared name\n";
        else {
            // Once without refusals: the prepared state gives each call its status.
            for (const ReaderCall& c : calls) {
                const int status = c.call();
                if (status != c.normal)
                    failures += std::string(c.name) + " gave " + std::to_string(status) + " with no allocation refused\n";
            }
            if (failures.empty()) {
                EachCallAlone(calls, failures);
                if (progress) {
                    std::fprintf(progress, "each export alone: %s\n%s", failures.empty() ? "as expected" : "failed",
                                 failures.c_str());
                    std::fflush(progress);
                }
                ThreadsAtOnce(calls, failures, progress);
            }
        }
    }
    FreeLibrary(module);
    return failures;
}

}  // namespace TestSupport
