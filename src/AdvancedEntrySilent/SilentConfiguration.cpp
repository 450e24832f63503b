#include "SilentConfiguration.h"

#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "MaterialPath.h"

#include <string>

namespace SilentConfiguration {

void Run(const HostFunctionTable& table)
{
    // Both variables are asked for before either result is looked at.
    const char* const commandLine = table.GetHostVariable("<InstallerCommandLine>");
    const char* const appName = table.GetHostVariable("<AppNameForDLL>");
    if (!commandLine || !appName)
        return;

    const std::string materialPath = MaterialPath(commandLine);

    char documents[MAX_PATH];
    if (!CommonDocumentsFolder(nullptr, documents))
        return;

    std::string dataFolder = documents;
    dataFolder += '\\';
    dataFolder += appName;
    table.PassDataFolder(dataFolder.c_str());

    if (materialPath.empty())
        return;

    const std::string filePath = dataFolder + "\\index.dat";
    // The ANSI file API takes paths shorter than MAX_PATH only.
    if (filePath.size() >= MAX_PATH)
        return;
    WriteConfigFile(filePath, materialPath);
}

}  // namespace SilentConfiguration
