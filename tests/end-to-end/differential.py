#!/usr/bin/env python3
"""The path option against implementations nobody here wrote.

Random argument lists (blanks, TABs, backslashes, trailing backslashes, '*',
bytes above 0x7F; no double quote inside an element) become command lines by
Python's subprocess.list2cmdline, the way PowerShell, .NET's ArgumentList, Rust
and Go quote an argument that holds a blank: as a whole. Then:

1. The real DLL, called through the installer stand-in under Wine, writes the
   value of the last element that begins with "path=", holds exactly one "="
   and no control byte, with '*' read as a blank. None gives no file and the
   outcome path-option-refused when an element begins with "path=" in any
   letter case, else no-path-option; an empty value the outcome path-cleared.
2. The same lines are cut by Wine's CommandLineToArgvW and by the plug-in's own
   cut (argv-probe). On these lines the two agree after the first argument,
   but for '*', which the plug-in reads as a blank in every argument.

Where the two rules differ on purpose (lines list2cmdline never writes; the
plug-in's cut keeps the bytes of every form a person or a script types):
- '*' is a blank for the plug-in, a character for Windows.
- An argument that does not begin with a double quote keeps its quotes and
  backslashes (path="D:\\a b" gives the value "D:\\a b" with its quotes);
  Windows removes them.
- When cutting, a quote after backslashes still opens or closes the quoted
  run: "path=a\\" b" is cut at the blank (value a"), Windows reads path=a" b.
- Two quotes in a row inside a quoted run are two delimiters for the plug-in
  ("path=a""b c" is one argument, path=ab c); Windows takes them as a
  literal quote.
- The first argument is never examined by the plug-in; Windows reads the
  program name without backslash rules.
The KNOWN_DIFFERENCES table below checks each of these on Wine.

With --codepage 932 or 936 (the process's ANSI code page, which the locale
sets under Wine: ja_JP, zh_CN), the bytes above 0x7F are the code page's
two-byte characters instead, many with the trail byte 0x5C (表 is 0x95 0x5C in
932): list2cmdline quotes the arguments as text, the line goes to the DLL in
that code page, and CommandLineToArgvW reads it converted to UTF-16, as
Windows gives a process its command line. A trail byte 0x5C must never act
as a backslash before a quote.

Exit code 0 when everything agrees, 1 otherwise. PATH_OPTION_SEED sets the
seed (printed), PATH_OPTION_CASES the number of stand-in runs.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

APP = "path-option-differential"

# (command line, the plug-in's arguments after the first as the path option
# reads them, CommandLineToArgvW's arguments after the first)
KNOWN_DIFFERENCES = [
    (b'setup.exe path=D:\\a*b', [b'path=D:\\a b'], [b'path=D:\\a*b']),
    (b'setup.exe path="D:\\a b"', [b'path="D:\\a b"'], [b'path=D:\\a b']),
    (b'setup.exe "path=a\\" b"', [b'path=a"', b'b"'], [b'path=a" b']),
    # Wine 8 reads the doubled quote as a literal one that ends the quoted run
    # ([path=a"b, c]); Windows versions differ here, so only ours is checked.
    (b'setup.exe "path=a""b c"', [b'path=ab c'], None),
]


# The codec of the ANSI code page under test: Latin-1 reads one character per
# byte, so that every byte above 0x7F stands for itself.
CODEC = "latin-1"
CODECS = {932: "cp932", 936: "gbk"}
WIDE_CHARACTERS = []  # the code page's two-byte characters, when one is tested


def two_byte_characters(codec):
    """A few CJK characters of `codec`: those whose trail byte is 0x5C, and some others.

    Only characters that Windows converts back to the same bytes: in 932 the
    NEC-selected IBM extensions (lead bytes 0xED, 0xEE) come back as the IBM
    ones (0xFA to 0xFC), so those are left out.
    """
    trail_backslash, others = [], []
    for code in range(0x4E00, 0x9FA6):
        try:
            encoded = chr(code).encode(codec)
        except UnicodeEncodeError:
            continue
        if codec == "cp932" and encoded[0] > 0xEA:
            continue
        if len(encoded) == 2:
            (trail_backslash if encoded[1] == 0x5C else others).append(encoded)
    return trail_backslash[:12] + others[:: max(1, len(others) // 12)][:12]


def list2cmdline(arguments):
    """subprocess.list2cmdline on bytes of the code page under test, quoted as text."""
    return subprocess.list2cmdline([a.decode(CODEC) for a in arguments]).encode(CODEC)


def high_character(rng):
    return rng.choice(WIDE_CHARACTERS) if WIDE_CHARACTERS else bytes([rng.randint(0x80, 0xFF)])


def random_body(rng):
    pool = [b"a", b"b", b"C", b"7", b":", b".", b"-", b" ", b" ", b"\t", b"\\", b"\\", b"\\", b"*"]
    body = b"".join(rng.choice(pool) if rng.random() < 0.85 else high_character(rng)
                    for _ in range(rng.randint(0, 12)))
    if rng.random() < 0.4:
        body += b"\\" * rng.randint(1, 3)
    if rng.random() < 0.02:
        body += b"\x01"
    return body


def random_arguments(rng):
    first = rng.choice([b"setup.exe", b"C:\\Setup Dir\\setup.exe", b"D:\\a b\\", b"x\\"])
    arguments = [first]
    for _ in range(rng.randint(0, 6)):
        kind = rng.random()
        body = random_body(rng)
        if kind < 0.55:
            arguments.append(b"path=" + body)
        elif kind < 0.62:
            arguments.append(b"path=")
        elif kind < 0.70:
            arguments.append(b"path=" + body + b"=" + random_body(rng))
        elif kind < 0.76:
            arguments.append(b"Path=" + body)
        elif kind < 0.84:
            arguments.append(b"other=" + body)
        elif kind < 0.92:
            arguments.append(body)
        else:
            arguments.append(b"")
    return arguments


def expected_value(arguments):
    """The value the plug-in must take: None when no element sets it."""
    value = None
    for element in arguments[1:]:
        if element.startswith(b"path=") and element.count(b"=") == 1 and \
                not any(0x01 <= byte <= 0x1F for byte in element):
            value = element[5:].replace(b"*", b" ")
    return value


def invisible(shown):
    """The bytes of the stand-in's [..] form: <CR>, <LF>, <TAB>, <XX>."""
    names = {b"CR": b"\r", b"LF": b"\n", b"TAB": b"\t"}
    out, i = b"", 0
    while i < len(shown):
        if shown[i:i + 1] == b"<":
            end = shown.index(b">", i)
            name = shown[i + 1:end]
            out += names.get(name) or bytes([int(name, 16)])
            i = end + 1
        else:
            out += shown[i:i + 1]
            i += 1
    return out


def windows_path(unix_path):
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def run_wine(options, program, arguments, workdir):
    output = os.path.join(workdir, "output.txt")
    with open(output, "wb") as sink:
        code = subprocess.call([options.run, os.path.join(options.bin, program)] + arguments,
                               stdout=sink, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    with open(output, "rb") as source:
        return code, source.read()


def through_the_dll(options, cases, workdir):
    failures = 0
    seen = {}
    command_file = os.path.join(workdir, "command-line.txt")
    data_folder = None
    for arguments in cases:
        line = list2cmdline(arguments)
        with open(command_file, "wb") as f:
            f.write(line)
        code, output = run_wine(options, "installer-host.exe",
                                ["--create-folder", "--var-file", "<InstallerCommandLine>=" + windows_path(command_file),
                                 "--var", "<AppNameForDLL>=" + APP, "AdvancedEntry"], workdir)
        told, written = None, None
        for report in output.split(b"\n"):
            report = report.rstrip(b"\r")
            if report.startswith(b"outcome: ["):
                told = report[len(b"outcome: ["):-1]
            elif report.startswith(b"handed data folder: ["):
                folder = report[len(b"handed data folder: ["):-1].decode(CODEC)
                drive, rest = folder.split(":", 1)
                data_folder = os.path.join(options.prefix, "dosdevices", drive.lower() + ":",
                                           *[p for p in rest.split("\\") if p])
            elif report.startswith(b"index.dat in ") and not report.endswith(b": none"):
                written = invisible(report[report.index(b" bytes [") + len(b" bytes ["):-1])
        value = expected_value(arguments)
        if value is None and any(e[:5].lower() == b"path=" for e in arguments[1:]):
            want_word, want_file = b"path-option-refused", None
        elif value is None:
            want_word, want_file = b"no-path-option", None
        elif value == b"":
            want_word, want_file = b"path-cleared", None
        else:
            want_word, want_file = b"written", b"CLIENTMODE\t1\r\nMATERIALPATH\t" + value + b"\r\n"
        word = told.split(b": ")[2] if told and told.count(b": ") >= 2 else None
        quoted = value is not None and list2cmdline([b"path=" + value]).startswith(b'"')
        kind = want_word.decode() + (" (quoted as a whole)" if quoted else "")
        seen[kind] = seen.get(kind, 0) + 1
        if code != 0 or word != want_word or written != want_file:
            failures += 1
            print("MISMATCH through the DLL\n  arguments: %r\n  command line: %r\n  expected %s %r\n  got %r %r\n%s"
                  % (arguments, line, want_word.decode(), want_file, word, written, output.decode("latin-1")))
        if data_folder and os.path.isdir(data_folder):
            shutil.rmtree(data_folder)
    print("through the DLL, expected: " + ", ".join("%s %d" % kv for kv in sorted(seen.items())))
    return failures


def probe(options, lines, workdir):
    """[(CommandLineToArgvW's arguments, the plug-in's)] for each line."""
    lines_file = os.path.join(workdir, "lines.txt")
    with open(lines_file, "wb") as f:
        f.write(b"\n".join(lines))
    ansi = ["--ansi"] if WIDE_CHARACTERS else []
    code, output = run_wine(options, "argv-probe.exe", ansi + [windows_path(lines_file)], workdir)
    if code != 0:
        sys.exit("argv-probe failed (exit %d): %r" % (code, output))
    rows = [r.rstrip(b"\r") for r in output.split(b"\n") if r.strip()]
    decode = lambda row: [bytes.fromhex(h.decode()) for h in row[5:].split(b",")]
    pairs = [(decode(rows[i]), decode(rows[i + 1])) for i in range(0, len(rows), 2)]
    if len(pairs) != len(lines):
        sys.exit("argv-probe gave %d answers for %d lines" % (len(pairs), len(lines)))
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True, help="wine-run.sh of the build tree")
    parser.add_argument("--bin", required=True, help="folder of installer-host.exe and argv-probe.exe")
    parser.add_argument("--prefix", required=True, help="the Wine prefix")
    parser.add_argument("--codepage", type=int, choices=sorted(CODECS),
                        help="the ANSI code page the locale gives (its two-byte characters are used)")
    options = parser.parse_args()
    global CODEC
    if options.codepage:
        CODEC = CODECS[options.codepage]
        WIDE_CHARACTERS.extend(two_byte_characters(CODEC))
        with tempfile.TemporaryDirectory(prefix="path-option-") as workdir:
            code, output = run_wine(options, "codepage-probe.exe", [], workdir)
        if output.strip() != b"ACP %d" % options.codepage:
            sys.exit("the ANSI code page is %r, not %d: set LC_ALL and LOCPATH" % (output.strip(), options.codepage))
        print("code page %d, %d two-byte characters, %d with the trail byte 0x5C"
              % (options.codepage, len(WIDE_CHARACTERS), sum(c[1] == 0x5C for c in WIDE_CHARACTERS)))
    # wine-run.sh picks the 64-bit prefix beside the 32-bit one for a WOW64 run.
    if os.environ.get("ADVANCEDENTRYSILENT_WINEARCH") == "win64":
        options.prefix += "-win64"
    seed = int(os.environ.get("PATH_OPTION_SEED", random.SystemRandom().randrange(1 << 32)))
    dll_cases = int(os.environ.get("PATH_OPTION_CASES", "120"))
    print("seed %d (PATH_OPTION_SEED=%d repeats this run)" % (seed, seed))
    rng = random.Random(seed)
    cut_cases = [random_arguments(rng) for _ in range(3000)]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="path-option-") as workdir:
        # The cut: list2cmdline's lines read back by both rules.
        lines = [list2cmdline(a) for a in cut_cases] + [line for line, _, _ in KNOWN_DIFFERENCES]
        pairs = probe(options, lines, workdir)
        first_differs = cut_failures = 0
        for arguments, (windows, ours) in zip(cut_cases, pairs):
            starred = [a.replace(b"*", b" ") for a in arguments[1:]]
            if windows[1:] != arguments[1:] or ours[1:] != starred:
                cut_failures += 1
                print("MISMATCH in the cut\n  arguments: %r\n  line: %r\n  CommandLineToArgvW: %r\n  ours: %r"
                      % (arguments, list2cmdline(arguments), windows, ours))
            first_differs += windows[0] != ours[0]
        for (line, ours_expected, windows_expected), (windows, ours) in zip(KNOWN_DIFFERENCES,
                                                                            pairs[len(cut_cases):]):
            if ours[1:] != ours_expected or ours[1:] == windows[1:] or \
                    (windows_expected is not None and windows[1:] != windows_expected):
                failures += 1
                print("NOT AS DOCUMENTED:")
            print("differs on purpose: %r\n  ours %r\n  CommandLineToArgvW %r" % (line, ours[1:], windows[1:]))
        print("cut: %d lines, %d agree after the first argument; the first argument read otherwise in %d"
              % (len(cut_cases), len(cut_cases) - cut_failures, first_differs))
        failures += cut_failures

        # The value written, through the real DLL.
        dll_failures = through_the_dll(options, cut_cases[:dll_cases], workdir)
        print("through the DLL: %d of %d calls as expected" % (dll_cases - dll_failures, dll_cases))
        failures += dll_failures
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
