#include "SilentConfiguration.h"

#include "AppName.h"
#include "AtomicFile.h"
#include "CodePage.h"
#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "MaterialPath.h"

#include <optional>
#include <string>

namespace SilentConfiguration {
namespace {

constexpr const wchar_t* kFileName = L"index.dat";

}  // namespace

void Run(const HostFunctionTable& table)
{
    // Both variables are asked for before either result is looked at.
    const char* const commandLine = table.GetHostVariable("<InstallerCommandLine>");
    const char* const appName = table.GetHostVariable("<AppNameForDLL>");
    if (!commandLine || !appName)
        return;

    const std::optional<WideText> wideAppName = WideFromAnsi(appName);
    if (!wideAppName || !AppNameStaysInFolder(*wideAppName))
        return;

    const std::string materialPath = MaterialPath(commandLine);

    Folder documents;
    if (!CommonDocumentsFolder(nullptr, documents))
        return;

    // Both spellings convert exactly, so the ANSI data folder handed to the
    // installer is the same path as the wide one the file is written into.
    // A drive root ("Q:\\") already ends in the backslash.
    const WideText dataFolder = JoinPath(documents.wide, *wideAppName);
    const bool endsInBackslash = documents.wide.back() == L'\\';
    const std::string handedFolder = documents.ansi + (endsInBackslash ? "" : "\\") + appName;
    table.PassDataFolder(handedFolder.c_str());

    if (materialPath.empty())
        return;

    // Windows' ANSI file API, which the installed application reads the file
    // with, opens paths of fewer than MAX_PATH characters only. A longer path
    // is not written, although the extended-length form used below would
    // reach it.
    if (JoinPath(dataFolder, kFileName).size() >= MAX_PATH)
        return;
    ScopedHandle heldFolder;
    if (!OpenPlainDataFolder(documents.wide, *wideAppName, heldFolder))
        return;
    ReplaceFileWhole(dataFolder, kFileName, ConfigFileBytes(materialPath));
}

}  // namespace SilentConfiguration
