#!/bin/sh
# Puts right what wixl 0.101 writes wrong in a package that includes
# AdvancedEntrySilent.wxi: it writes the rollback and commit actions as
# plain deferred ones. Run it on the built package:
#   wixl -a x86 -o app.msi app.wxs && sh wixl-fixups.sh app.msi
# Types (msidbCustomActionType...): 1 DLL in the Binary table, 64 return
# ignored, 256 rollback / 512 commit, 1024 in the script, 2048 no
# impersonation: 3393 for a rollback, 3649 for a commit. WiX's own tools
# need none of this. Needs msibuild and msiinfo (Debian: msitools).
set -eu
msi=${1:?usage: wixl-fixups.sh PACKAGE.msi}
set_type() {
  msibuild "$msi" -q "UPDATE CustomAction SET Type=$2 WHERE Action='$1'"
}
set_type AdvancedEntrySilentConfigureRollback 3393
set_type AdvancedEntrySilentRegisterRollback 3393
set_type AdvancedEntrySilentConfigureCommit 3649
set_type AdvancedEntrySilentRegisterCommit 3649
# The UPDATE says nothing when no row matches: check that all four changed.
fixed=$(msiinfo export "$msi" CustomAction | grep -cE '^AdvancedEntrySilent(Configure|Register)(Rollback	3393|Commit	3649)	' || true)
if [ "$fixed" -ne 4 ]; then
  echo "wixl-fixups.sh: $msi holds $fixed of the 4 rollback and commit actions with their types" >&2
  exit 1
fi
