// RegisterDataFolder with what an installer that rolls back needs. The state before the write is kept in the
// registry, in the volatile subkey "Rollback" of the key
// HKLM\SOFTWARE\Varnholt\Quenby (gone at the next restart if neither a
// rollback nor a commit comes): the earlier DataFolder's type and bytes, if
// there was one, and how many levels of the key the registration made.
// Every key opened is closed again on every path. All calls may throw
// std::bad_alloc.
#pragma once

#include "Outcome.h"

#include <windows.h>

namespace AdvancedEntrySilent {

// RegisterDataFolder, with the state before it kept. An earlier DataFolder
// that cannot be read is not replaced (Outcome::KeyNotWritable). When the
// state cannot be kept, the value is put back at once and KeyNotWritable is
// the outcome; otherwise RegisterDataFolder's verdict.
Verdict RegisterWithBackup(HWND owner);

// The rollback: with a kept state, puts the earlier DataFolder back
// (Outcome::Restored) or deletes the one stored (Outcome::Removed), deletes
// the kept state, and then the levels of the key the registration made
// while they hold nothing. Without one: Outcome::NoBackup, nothing changes.
Verdict RestoreRegistration();

// The commit: deletes the kept state (Outcome::Discarded), or NoBackup.
Verdict DiscardRegistrationBackup();

}  // namespace AdvancedEntrySilent
