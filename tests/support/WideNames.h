// Test helpers for names that the ANSI code page may not spell: conversions,
// folders and files reached through the wide API (long paths included), the
// common documents folder and registry values read as UTF-16.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace TestSupport {

// UTF-8 to UTF-16 and back; an invalid sequence comes out as U+FFFD.
std::wstring Widen(const std::string& utf8);
std::string Utf8(const std::wstring& text);

// `text` in code page `codePage` (an ANSI code page such as 1252 or 932, not
// UTF-8), or nullopt when a character has no exact spelling there (best fit
// not allowed).
std::optional<std::string> InCodePage(const std::wstring& text, UINT codePage);
// The UTF-16 characters that `bytes` stand for in `codePage`, or nullopt when
// they are not valid text there (MB_ERR_INVALID_CHARS).
std::optional<std::wstring> FromCodePage(const std::string& bytes, UINT codePage);

// `path` (absolute, drive form) in the long form "\\?\C:\...".
std::wstring LongForm(const std::wstring& path);

// Creates the folder (one level); fails the test when it cannot and it is not there.
void MakeFolder(const std::wstring& path);
bool PathExists(const std::wstring& path);
// The file's bytes, or nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// Every file and folder below `root`, by path relative to it: a folder maps to
// "<folder>", a file to its bytes. Links are listed, not followed. Empty when
// `root` is missing.
using Tree = std::map<std::wstring, std::string>;
Tree ListTree(const std::wstring& root);
// The entries of `after` that differ from `before` (added, changed, gone),
// one line each in UTF-8, for messages. Empty when the trees are equal.
std::string TreeChanges(const Tree& before, const Tree& after);
// Removes `root` and everything below it (read-only files too, links
// without their targets). True when nothing is left.
bool RemoveTree(const std::wstring& root);

// Under Wine, the Unix file name of `path` in the Unix encoding; nullopt
// elsewhere or when Wine cannot name it.
std::optional<std::string> UnixFileName(const std::wstring& path);

// What SHGetFolderPathW(CSIDL_COMMON_DOCUMENTS) gives, or nullopt when it fails.
std::optional<std::wstring> CommonDocumentsFolderW();

// A value read with the wide API: its type and its data as text, without
// trailing NULs; nullopt when the key or value is missing.
std::optional<std::pair<DWORD, std::wstring>> ReadValueW(HKEY root, const std::wstring& subPath, const std::wstring& name);

// A REG_SZ / REG_EXPAND_SZ value read with the wide API (without its NUL), or
// nullopt when the key or value is missing or is no string.
std::optional<std::wstring> ReadStringValueW(HKEY root, const std::wstring& subPath, const std::wstring& name);

}  // namespace TestSupport
