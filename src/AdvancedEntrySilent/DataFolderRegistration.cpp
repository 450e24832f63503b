#include "DataFolderRegistration.h"

#include "CRegistry2.h"
#include "CommonDocuments.h"

namespace DataFolderRegistration {

void Run(HWND owner)
{
    SilentConfiguration::Folder folder;
    if (!SilentConfiguration::CommonDocumentsFolder(owner, folder))
        return;
    CRegistry2 registry;
    registry.CreatePath(HKEY_LOCAL_MACHINE, kKeyPath);
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, kKeyPath, kValueName, folder.ansi.c_str());
}

}  // namespace DataFolderRegistration
