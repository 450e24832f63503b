#include "MsiSession.h"

#include "DebugOutput.h"
#include "RunProgram.h"

#include <msiquery.h>

#include <vector>

namespace RollbackTests {
namespace {

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace

MsiSession::MsiSession()
{
    module_ = LoadLibraryA((TestSupport::ProgramFolder() + "AdvancedEntrySilentMsi.dll").c_str());
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    const std::wstring package = Widen(TestSupport::ProgramFolder() + "AdapterTable.msi");
    if (MsiOpenPackageW(package.c_str(), &session_) != ERROR_SUCCESS)
        session_ = 0;
}

MsiSession::~MsiSession()
{
    if (session_ != 0)
        MsiCloseHandle(session_);
    if (module_ != nullptr)
        FreeLibrary(module_);
}

void MsiSession::Prepare(const std::wstring& appName, const std::wstring& materialPath)
{
    MsiSetPropertyW(session_, L"AdvancedEntrySilentAppName", appName.c_str());
    MsiSetPropertyW(session_, L"MATERIALPATH", materialPath.c_str());
    Run("Prepare", L"");
}

std::wstring MsiSession::DataFor(const char* action) const
{
    const std::wstring name = L"AdvancedEntrySilent" + Widen(action);
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const UINT status = MsiGetPropertyW(session_, name.c_str(), buffer.data(), &size);
        if (status == ERROR_SUCCESS)
            return std::wstring(buffer.data(), size);
        if (status != ERROR_MORE_DATA)
            return std::wstring();
        buffer.resize(size + 1);
    }
}

std::string MsiSession::Run(const char* action, const std::wstring& data) const
{
    using Action = UINT(__stdcall*)(MSIHANDLE);
    const auto call = reinterpret_cast<Action>(reinterpret_cast<void*>(GetProcAddress(module_, action)));
    if (call == nullptr)
        return "<no export>";
    MsiSetPropertyW(session_, L"CustomActionData", data.c_str());
    InstallerHost::DebugOutputCatcher told;
    if (call(session_) != ERROR_SUCCESS)
        return "<failed>";
    if (told.Lines().empty())
        return "<none told>";
    // "AdvancedEntrySilentMsi <version>: <action>: ..."
    const std::string& line = told.Lines().back();
    const std::size_t start = line.find(": ");
    return start == std::string::npos ? line : line.substr(start + 2);
}

std::string WordOf(const std::string& told)
{
    const std::size_t start = told.find(": ");
    if (start == std::string::npos)
        return told;
    const std::size_t end = told.find(": ", start + 2);
    return told.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

}  // namespace RollbackTests
