# The DLLs the project ships, one line each. Everything that walks every
# shipped DLL reads this list: the ctest entries that check each DLL
# (scripts/check-dll.sh) and cycle its loads (LoadCycleTest), the version
# resource test, the size table (scripts/dll-sizes.sh), the release and its
# test (scripts/release.sh, scripts/test-release.sh).
#
# advancedentrysilent_ships(NAME ARCH TARGET BUILT PACKAGED BUDGET WHAT
#                           [LZMA_BUDGET BYTES] [IMPORTS DLL...] [NO_SSE2])
#   NAME      one word: the ctest entries' suffix, LoadCycles.<NAME>KeepsNothing
#   ARCH      x86 or x64
#   TARGET    the CMake target that builds it (with advancedentrysilent_shipped_dll)
#   BUILT     its path below the build's bin/ folder
#   PACKAGED  its path in the release package
#   BUDGET    its largest size in bytes, without an Authenticode signature
#   WHAT      what it is, for the size table ("x86, WHAT")
#   LZMA_BUDGET  the largest size of its LZMA-compressed bytes (xz --format=lzma -9)
#   IMPORTS   Windows DLLs it may import besides KERNEL32, ADVAPI32, SHELL32, msvcrt
#   NO_SSE2   its code reaches no SSE2 path of the string tools (no SSE2
#             compares to find: the rules it calls walk with memchr)
#
# A build makes the DLLs of its own architecture; the win32 build's list also
# names the x64 reader in ADVANCEDENTRYSILENT_READER_X64_BIN (the win64
# build's bin/), which its tests and the size table read. The list is written
# to shipped-dlls.txt in the build folder for the scripts: a "#" line naming
# the columns, then one tab-separated line per DLL (IMPORTS "|"-separated,
# "-" for none; LZMA "-" for no budget; SSE2 "required" or "none").

advancedentrysilent_ships(Product x86 AdvancedEntrySilent AdvancedEntrySilent.dll Bin/AdvancedEntrySilent.dll
  40960 "the product DLL" LZMA_BUDGET 20480 NO_SSE2)
advancedentrysilent_ships(NsisPluginAnsi x86 AdvancedEntrySilentNsisAnsi nsis/x86-ansi/AdvancedEntrySilentNsis.dll
  Plugins/x86-ansi/AdvancedEntrySilentNsis.dll 49152 "NSIS x86-ansi" NO_SSE2)
advancedentrysilent_ships(NsisPluginUnicode x86 AdvancedEntrySilentNsisUnicode nsis/x86-unicode/AdvancedEntrySilentNsis.dll
  Plugins/x86-unicode/AdvancedEntrySilentNsis.dll 49152 "NSIS x86-unicode" NO_SSE2)
advancedentrysilent_ships(InnoCompanion x86 AdvancedEntrySilentInno inno/AdvancedEntrySilentInno.dll
  Inno/AdvancedEntrySilentInno.dll 49152 "the Inno Setup companion" NO_SSE2)
advancedentrysilent_ships(Msi x86 AdvancedEntrySilentMsi AdvancedEntrySilentMsi.dll MSI/AdvancedEntrySilentMsi.dll
  65536 "the Windows Installer custom actions" IMPORTS msi NO_SSE2)
advancedentrysilent_ships(Reader x86 Reader AdvancedEntrySilentReader.dll Reader/lib/x86/AdvancedEntrySilentReader.dll
  49152 "the reader" NO_SSE2)
advancedentrysilent_ships(ReaderX64 x64 Reader AdvancedEntrySilentReader.dll Reader/lib/x64/AdvancedEntrySilentReader.dll
  49152 "the reader" NO_SSE2)

advancedentrysilent_write_shipped_list(${CMAKE_BINARY_DIR}/shipped-dlls.txt)
