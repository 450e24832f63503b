#!/usr/bin/env bash
# Runs the plug-in as an installer would: builds it, then lets the installer
# stand-in call it under Wine and print what happened, the plug-in's outcome
# line ("outcome: [...]") included.
#   scripts/try-plugin.sh                 the worked example of a silent install,
#                                         then the data folder registration
#   scripts/try-plugin.sh ARGS...         the stand-in with your own arguments
#                                         (see: scripts/try-plugin.sh --help)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target installer-host AdvancedEntrySilent >/dev/null

server=build/win32/wine-server.sh
run=build/win32/wine-run.sh
host=build/win32/bin/installer-host.exe
# The build tree's server, shared with a ctest of this tree that may be
# running: stop ends it only when no such run still uses it.
trap '"$server" stop' EXIT
"$server" start

if [ $# -gt 0 ]; then
  "$run" "$host" "$@"
  exit
fi

echo "--- A silent install: AdvancedEntry with a path option"
"$run" "$host" --create-folder \
  --var '<InstallerCommandLine>="C:\Setup\setup.exe" path="D:\Course Material" other=2' \
  --var '<AppNameForDLL>=App' \
  AdvancedEntry
echo
echo "--- Nothing written, and the outcome line says why: the folder was not created"
"$run" "$host" \
  --var '<InstallerCommandLine>="C:\Setup\setup.exe" "path=D:\Course Material"' \
  --var '<AppNameForDLL>=Vendor\NotCreated' \
  AdvancedEntry
echo
echo "--- Registering the data folder: EntryPoint0, by ordinal"
"$run" "$host" '#2'
