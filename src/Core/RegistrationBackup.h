// RegisterDataFolder with what an installer that rolls back needs: the
// DataFolder value before it (its type and bytes, or that there was none)
// is kept for the install's identity (KeptState), written and flushed before
// the value is changed. The levels of the key that were missing are made by
// the kept state's creation, which notes them. Every key opened is closed
// again on every path.
#pragma once

#include "Configuration.h"
#include "KeptState.h"
#include "Outcome.h"

#include <windows.h>

namespace AdvancedEntrySilent {

// RegisterApplication (the application's record, then DataFolder), with
// the state before it kept for `identity`: the earlier value, and whether
// the record, the marker of earlier applications and the Applications key
// were there. A name BrokenNameRule refuses changes nothing
// (AppNameRefused). An earlier DataFolder that cannot be read, a state that
// cannot be kept, or an identity that cannot name one (IsUsableIdentity)
// changes nothing: Outcome::KeyNotWritable. An identity without a nonce
// (rollback switched off) keeps nothing. Otherwise the verdict of
// RecordApplication when it failed, or RegisterDataFolder's.
Verdict RegisterWithBackup(HWND owner, const AppNameText& appName, const InstallIdentity& identity);

// The rollback of `identity`'s registration: puts the earlier DataFolder
// back (Outcome::Restored) or deletes the one stored (Removed), removes the
// record, marker and Applications key the registration added (the key only
// while empty), deletes the kept state and then the levels of the key its
// creation made while they hold nothing. Without a finished state of that identity: NoBackup, and
// DataFolder is not touched.
Verdict RestoreRegistration(const InstallIdentity& identity);

// The commit: deletes `identity`'s kept state (Outcome::Discarded), or
// NoBackup.
Verdict DiscardRegistrationBackup(const InstallIdentity& identity);

}  // namespace AdvancedEntrySilent
