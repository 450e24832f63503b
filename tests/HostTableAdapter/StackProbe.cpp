#include "StackProbe.h"

#include <map>
#include <string>

extern "C" {
unsigned g_probeEsp[64];
unsigned g_probeCount;
const char* __stdcall ProbeGetHostVariable(const char* name);
void __stdcall ProbePassDataFolder(const char* folder);
void ProbeStubGetHostVariable();
void ProbeStubPassDataFolder();
int ProbeCallCdecl(void* entry, void* argument, int* espDelta);
}

// i686, AT&T syntax. C names carry a leading underscore; a __stdcall name
// also its argument bytes.
asm(R"(
    .text
    .globl _ProbeCallCdecl
_ProbeCallCdecl:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    movl  %esp, %esi
    pushl 12(%ebp)
    call  *8(%ebp)
    addl  $4, %esp
    movl  %esp, %ecx
    subl  %esi, %ecx
    movl  16(%ebp), %edx
    movl  %ecx, (%edx)
    movl  %esi, %esp
    popl  %esi
    popl  %ebp
    ret

    .globl _ProbeStubGetHostVariable
_ProbeStubGetHostVariable:
    movl  _g_probeCount, %eax
    cmpl  $64, %eax
    jae   1f
    movl  %esp, _g_probeEsp(,%eax,4)
    incl  _g_probeCount
1:  jmp   _ProbeGetHostVariable@4

    .globl _ProbeStubPassDataFolder
_ProbeStubPassDataFolder:
    movl  _g_probeCount, %eax
    cmpl  $64, %eax
    jae   2f
    movl  %esp, _g_probeEsp(,%eax,4)
    incl  _g_probeCount
2:  jmp   _ProbePassDataFolder@4
)");

namespace {

std::map<std::string, std::string>& Variables()
{
    static std::map<std::string, std::string> variables;
    return variables;
}

unsigned g_handed = 0;

}  // namespace

extern "C" const char* __stdcall ProbeGetHostVariable(const char* name)
{
    const auto found = Variables().find(name);
    return found == Variables().end() ? nullptr : found->second.c_str();
}

extern "C" void __stdcall ProbePassDataFolder(const char*)
{
    ++g_handed;
}

namespace StackProbe {

int CallCdecl(void* entry, void* argument, int* espDelta)
{
    return ProbeCallCdecl(entry, argument, espDelta);
}

HostFunctionTable ProbingTable()
{
    HostFunctionTable table{};
    table.PassDataFolder = reinterpret_cast<PassDataFolderFn>(reinterpret_cast<void*>(&ProbeStubPassDataFolder));
    table.GetHostVariable = reinterpret_cast<GetHostVariableFn>(reinterpret_cast<void*>(&ProbeStubGetHostVariable));
    return table;
}

std::vector<unsigned> EntryStackPointers()
{
    return std::vector<unsigned>(g_probeEsp, g_probeEsp + g_probeCount);
}

void Reset()
{
    g_probeCount = 0;
    g_handed = 0;
}

void SetVariable(const char* name, const char* value)
{
    Variables()[name] = value;
}

unsigned HandedFolders()
{
    return g_handed;
}

}  // namespace StackProbe
