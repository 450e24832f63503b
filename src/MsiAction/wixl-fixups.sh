#!/bin/sh
# Puts right what wixl 0.101 writes wrong in a package that includes
# AdvancedEntrySilent.wxi: it writes the rollback and commit actions as
# plain deferred ones, and ignores Secure="yes", so MATERIALPATH is added to
# SecureCustomProperties here (without it, Windows Installer drops the
# property on its way to the server side of an install that a user without
# administrator rights starts elevated or managed). Run it on the built
# package:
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
secure=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^SecureCustomProperties	//p')
case ";$secure;" in
  *";MATERIALPATH;"*) ;;
  ";;") msibuild "$msi" -q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('SecureCustomProperties', 'MATERIALPATH')" ;;
  *) msibuild "$msi" -q "UPDATE \`Property\` SET \`Value\`='$secure;MATERIALPATH' WHERE \`Property\`='SecureCustomProperties'" ;;
esac
# The UPDATE says nothing when no row matches: check that all four changed.
fixed=$(msiinfo export "$msi" CustomAction | grep -cE '^AdvancedEntrySilent(Configure|Register)(Rollback	3393|Commit	3649)	' || true)
if [ "$fixed" -ne 4 ]; then
  echo "wixl-fixups.sh: $msi holds $fixed of the 4 rollback and commit actions with their types" >&2
  exit 1
fi
secure=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^SecureCustomProperties	//p')
case ";$secure;" in
  *";MATERIALPATH;"*) ;;
  *) echo "wixl-fixups.sh: SecureCustomProperties of $msi lacks MATERIALPATH: $secure" >&2; exit 1 ;;
esac
