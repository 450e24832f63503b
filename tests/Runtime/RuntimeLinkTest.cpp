// The shipped DLLs' runtime, seen from a DLL linked as they are
// (RuntimeProbe.dll): std::stoi, std::function and std::error_code link and
// work, libsupc++ writes its bookkeeping where the trims expect it, and a
// std::bad_alloc thrown with no memory left at all is caught instead of
// ending the process.
#include "RunProgram.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RuntimeProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = TestSupport::ProgramFolder() + "RuntimeProbe.dll";
        module_ = LoadLibraryA(path.c_str());
        ASSERT_NE(module_, nullptr) << path << " did not load: " << GetLastError();
    }
    void TearDown() override
    {
        if (module_)
            FreeLibrary(module_);
    }
    template <class Fn>
    Fn Export(const char* name) const
    {
        const auto function = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    HMODULE module_ = nullptr;
};

TEST_F(RuntimeProbe, StoiFunctionAndErrorCodeWork)
{
    typedef int(__cdecl * NumberFn)(const char*);
    const auto number = Export<NumberFn>("ProbeNumber");
    ASSERT_NE(number, nullptr);
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"41", 42},
        {"-7", -6},
        {"x", -1},             // std::invalid_argument in the plain runtime
        {"99999999999", -1},   // std::out_of_range
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number(c.text), c.expected);
    }
}

TEST_F(RuntimeProbe, ThrownObjectHeaderMatchesTheShippedRuntime)
{
    typedef int(__cdecl * HeaderFn)();
    const auto header = Export<HeaderFn>("ProbeThrownObjectHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header(), 0) << "1: type, 2: handler count, 3: reference count differs";
}

// Takes every free range of the address space (reserved, not committed),
// then the heap's free room, so that malloc fails; gives all back when
// destroyed.
class MemoryExhaustion {
public:
    MemoryExhaustion()
    {
        ranges_.reserve(1 << 16);
        blocks_.reserve(1 << 20);
        for (SIZE_T size = SIZE_T(1) << 30; size >= 4096; size /= 2) {
            while (ranges_.size() < ranges_.capacity()) {
                void* const range = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!range)
                    break;
                ranges_.push_back(range);
            }
        }
        for (size_t size = 1 << 16; size >= 8; size /= 2) {
            while (blocks_.size() < blocks_.capacity()) {
                void* const block = std::malloc(size);
                if (!block)
                    break;
                blocks_.push_back(block);
            }
        }
    }
    ~MemoryExhaustion()
    {
        for (void* block : blocks_)
            std::free(block);
        for (void* range : ranges_)
            VirtualFree(range, 0, MEM_RELEASE);
    }
    MemoryExhaustion(const MemoryExhaustion&) = delete;
    MemoryExhaustion& operator=(const MemoryExhaustion&) = delete;

private:
    std::vector<void*> ranges_;
    std::vector<void*> blocks_;
};

TEST_F(RuntimeProbe, BadAllocWithNoMemoryLeftIsCaught)
{
    typedef int(__cdecl * ThrowFn)();
    const auto throwWithoutMemory = Export<ThrowFn>("ProbeThrowWithoutMemory");
    ASSERT_NE(throwWithoutMemory, nullptr);
    int result = 0;
    {
        MemoryExhaustion exhausted;
        result = throwWithoutMemory();
    }
    EXPECT_NE(result, 2) << "malloc still succeeded: the memory was not exhausted";
    EXPECT_EQ(result, 1);
}

}  // namespace
