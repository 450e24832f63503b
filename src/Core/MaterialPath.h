// The `path` option of the installer's command line. Portable C++.
#pragma once

#include "Text.h"

namespace AdvancedEntrySilent {

// Whether `byte` begins a two-byte character in the command line's code page
// (IsDBCSLeadByte in a DBCS ANSI code page: 932, 936, 949, 950). A null test
// reads every byte as a character of its own, which suits single-byte code
// pages and UTF-8 (whose multibyte characters hold no ASCII byte).
using LeadByteTest = bool (*)(unsigned char byte);

// The command line cut into arguments: at blanks and TABs outside double
// quotes, a quote opening or closing a quoted run whatever stands before it;
// the quotes stay in the arguments, blanks in a row give empty arguments, and
// a '*' anywhere comes out as a blank. An empty command line gives one empty
// argument.
//   "a \"b c\"\td*e"  -> ["a", "\"b c\"", "d e"]
// False, with `arguments` as they were, when there is no memory for them.
[[nodiscard]] bool CommandLineArguments(TextView commandLine, List<Text>& arguments);

// An argument read by Windows' rules for quotes: 2n backslashes before a
// double quote give n backslashes and the quote is removed; 2n+1 give n
// backslashes and a literal quote; backslashes before anything else stay as
// they are; every other byte is kept. Read by characters: with `leadByte`,
// a lead byte and the byte after it are one character, kept as they are, so
// a trail byte 0x5C is never a backslash (unless that byte is a double quote,
// which no code page has as a trail byte: the lead byte then stands alone).
//   "\"path=D:\\Course Material\""  -> "path=D:\\Course Material"
//   "\"a b\\\\\""                   -> "a b\\"
//   "\"a\\\"b\""                    -> "a\"b"
//   "\"D:\\\x95\\\""  (cp932: 表 is 0x95 0x5C)  -> "D:\\\x95\\"
// False, with `text` as it was, when there is no memory for it.
[[nodiscard]] bool UnquotedArgument(TextView argument, Text& text, LeadByteTest leadByte = nullptr);

// What the command line says of the material path: Found::No when no
// argument sets `path`; else Found::Yes and `value` is "" when the last one
// that does is empty, the value otherwise (Found::NoMemory: `value` as it was).
// The first argument (the installer's own path) is skipped. Every later
// argument sets it, the last one winning, in one of two forms:
//   path=VALUE      split at "=" into exactly the pieces "path" (lower case)
//                   and VALUE; VALUE is kept byte for byte, quotes included.
//   "path=VALUE"    an argument that begins with a double quote and, read by
//                   UnquotedArgument, is "path=VALUE" with exactly one "=";
//                   VALUE is the text so read (quotes removed). This is how
//                   launchers that build the command line from a list of
//                   arguments pass one that holds a blank.
// A VALUE holding a control byte (0x01 to 0x1F) is no path: that argument is
// ignored like any other malformed one (another key, other letter case, a
// second "="). `leadByte` is handed to UnquotedArgument.
//   "setup.exe path=\"D:\\My Material\""   -> "\"D:\\My Material\""
//   "setup.exe \"path=D:\\My Material\""   -> "D:\\My Material"
//   "setup.exe path=D:\\a=b"               -> nullopt
Found MaterialPathOption(TextView commandLine, Text& value, LeadByteTest leadByte = nullptr);

// Why an argument meant as the path option was not taken: the rule that the
// last such argument breaks, in a few words. An argument is meant as the
// option when its text (read as above) begins with "path=" in any letter
// case. Found::No when no argument is so meant, and whenever an argument
// sets the option (MaterialPathOption then has a value); else Found::Yes and
// `rule` names the rule (Found::NoMemory: `rule` as it was).
//   "setup.exe PATH=D:\M"        -> "the key is not lower case \"path\""
//   "setup.exe path=D:\a=b"      -> "more than one '='"
//   "path=D:\M"                  -> "the first argument (the installer's own path) is never read"
Found RefusedPathOption(TextView commandLine, const char*& rule, LeadByteTest leadByte = nullptr);

// Why a path value given as it is (an installer's property, not a command
// line) is no path: the rule of the two above, "a control byte in the
// value", when it holds a byte 0x01 to 0x1F; null when it is a path.
//   "D:\\My Material" -> nullopt      "D:\\a\tb" -> "a control byte in the value"
const char* RefusedPathValue(TextView value);

// MaterialPathOption, with "" when no argument sets `path`; false, with
// `path` as it was, when there is no memory for it.
//   "\"C:\\setup.exe\" path=\"D:\\My Material\" x=1"  -> "\"D:\\My Material\""
//   "setup.exe\tpath=D:\\M"                            -> "D:\\M"
[[nodiscard]] bool MaterialPath(TextView commandLine, Text& path, LeadByteTest leadByte = nullptr);

}  // namespace AdvancedEntrySilent
