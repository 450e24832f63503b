// The Windows Installer actions of AdvancedEntrySilentMsi.dll called as an
// install calls them, in a session of a small package (AdapterTable.msi,
// which wixl makes beside the tests): Prepare fills each deferred action's
// CustomActionData, which the action is then given.
#pragma once

#include <windows.h>
#include <msi.h>

#include <string>

namespace RollbackTests {

class MsiSession {
public:
    MsiSession();
    ~MsiSession();
    MsiSession(const MsiSession&) = delete;
    MsiSession& operator=(const MsiSession&) = delete;

    bool Ready() const { return module_ != nullptr && session_ != 0; }
    HMODULE Module() const { return module_; }
    MSIHANDLE Handle() const { return session_; }

    // Sets the package's properties and runs Prepare, as an install does.
    void Prepare(const std::wstring& appName, const std::wstring& materialPath);
    // What Prepare left for `action` ("Configure", ...).
    std::wstring DataFor(const char* action) const;
    // Runs the export `action` with `data` as its CustomActionData and gives
    // the outcome line it told, without its product and version:
    // "<action>: <word>[: <detail>]"; "<none told>" when it told nothing.
    std::string Run(const char* action, const std::wstring& data) const;
    // Run with what Prepare left for it.
    std::string Run(const char* action) const { return Run(action, DataFor(action)); }

private:
    HMODULE module_ = nullptr;
    MSIHANDLE session_ = 0;
};

// The word of an outcome line as Run gives it.
std::string WordOf(const std::string& told);

}  // namespace RollbackTests
