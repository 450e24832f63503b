// Which applications of the vendor use the shared DataFolder value, so that
// an uninstall removes the value exactly when the last of them goes. Each
// install or repair records its application as one value in the key
// HKLM\SOFTWARE\Varnholt\Quenby\Applications: the value's name is the
// application name (the registry compares names without letter case, as
// Windows compares folder names), its REG_SZ data the adapter that recorded
// it. An install that finds DataFolder there but no Applications key (a
// machine set up by 1.2.0 or earlier, or by a registration without a name)
// also stores the marker kEarlierApplications, which only the uninstall of a
// last application removes: an application installed before the records may
// read the value for as long as it is installed, and nothing can tell when
// it goes. All keys are opened in the 32-bit registry view
// (KEY_WOW64_32KEY), where RegisterDataFolder stores the value, and every
// key opened is closed again on every path. When there is no memory, a call
// ends with Outcome::OutOfMemory.
#pragma once

#include "Configuration.h"
#include "DataFolderRegistration.h"
#include "Outcome.h"

#include <windows.h>

#include <optional>

namespace AdvancedEntrySilent {

// The subkey of HKLM\SOFTWARE\Varnholt\Quenby that holds the records.
#define ADVANCEDENTRYSILENT_RECORDS_KEY_NAME "Applications"
constexpr const char* kRecordsKeyPath = ADVANCEDENTRYSILENT_KEY_PATH "\\" ADVANCEDENTRYSILENT_RECORDS_KEY_NAME;
constexpr const wchar_t* kRecordsKeyName = L"" ADVANCEDENTRYSILENT_RECORDS_KEY_NAME;
// The marker's value name. '<' is refused in application names, so no
// record can take this name and no application's uninstall removes it.
constexpr const wchar_t* kEarlierApplications = L"<earlier applications>";

// Records `appName`, for an installer that stores DataFolder itself
// afterwards (the Windows Installer actions, which keep a rollback state of
// the value): call it BEFORE DataFolder is stored, or a first install on a
// clean machine takes its own value for an earlier application's. Creates
// the key levels it needs; stores the marker first when DataFolder is there
// and the Applications key is not (a marker that cannot be stored removes
// the key it made again). A record that is there already is kept (a repair).
// nullopt when recorded; otherwise the verdict: AppNameRefused (the rule as
// detail) for a name BrokenNameRule refuses, nothing changed;
// KeyNotWritable (the step and the registry's code as detail).
// `recorder` is the adapter's name, stored as the record's data; null
// stores "".
StepStop RecordApplication(const AppNameText& appName, const char* recorder);

// The install or repair step: checks the name, asks Windows for the common
// documents folder (NoDocumentsFolder, DocumentsNotSpelled: nothing
// changed), records `appName` as RecordApplication does, and then stores
// DataFolder as RegisterDataFolder does. Outcome::Stored with the folder as
// detail; the verdict of the first step that failed otherwise (a record
// made before the value failed stays: a later uninstall removes it).
Verdict RegisterApplication(HWND owner, const AppNameText& appName, const char* recorder);

// The ordinary uninstall step: removes the record of `appName` (none there
// is fine), then, when the Applications key holds no other record and no
// marker, DataFolder, the emptied Applications key, and then Quenby and
// Varnholt while they hold no value and no subkey. Returns
//   Unregistered: DataFolder is gone, or was never there;
//   RegistrationKept: DataFolder stays, the detail says why: other
//     applications are recorded, the marker is there, or the value predates
//     the records (DataFolder there, no Applications key);
//   AppNameRefused: a name BrokenNameRule refuses, nothing changed;
//   KeyNotWritable: a key could not be opened, or a value not deleted (the
//     step and the registry's code as detail); the record may be gone then.
// An empty key that cannot be deleted stays; the outcome is Unregistered
// with that as detail.
Verdict UnregisterApplication(const AppNameText& appName);

// The uninstall of the vendor's last application (NSIS's and Inno Setup's
// ...UninstallLast, MSI's AdvancedEntrySilentLastApplication): removes the
// record of `appName` (a refused name has none), the marker and DataFolder
// whatever else is recorded, then the Applications key when that left it
// empty, and Quenby and Varnholt while empty. Records of other
// applications stay; the detail counts them. Unregistered, or KeyNotWritable
// as above; when the keys cannot be opened or DataFolder cannot be deleted,
// nothing changed.
Verdict UnregisterLastApplication(const AppNameText& appName);

}  // namespace AdvancedEntrySilent
