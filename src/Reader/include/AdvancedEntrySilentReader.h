/* What the AdvancedEntrySilent plug-in left for an installed application:
 * the registered data folder, an application's data folder, and the
 * settings in its index.dat. A plain C interface (__cdecl) of
 * AdvancedEntrySilentReader.dll, 32-bit and 64-bit alike.
 *
 * Every function returns an AESR_* status. Text comes back in buffers of the
 * caller's: `size` points at the buffer's size in its units (wchar_t for
 * text, bytes for raw values); on AESR_OK it is set to the length written,
 * the terminating NUL included; on AESR_BUFFER_TOO_SMALL to the size needed,
 * and the buffer is not touched. On any other status neither is touched.
 * A null buffer with *size 0 asks for the size: AESR_BUFFER_TOO_SMALL and
 * the size needed (a null buffer with another size: AESR_INVALID_ARGUMENT).
 * Nothing is allocated for the caller to free; no C++ exception leaves.
 *
 * Values with a NUL, TAB or CR: index.dat's lines are split at their CR LF
 * and at the TAB after the key, so a value never holds a CR LF or that TAB;
 * a value holding a NUL, another TAB or a lone CR is given as it is, at its
 * full length (AESR_RAW and AESR_TEXT alike): read `*size` units, not up to
 * the first NUL, when a value may hold one.
 *
 * Threads: every function may be called from any thread, at once; none keeps
 * state between calls (each reads the registry or the file anew).
 * Loading: the DLL needs only Windows' own DLLs. LoadLibrary and FreeLibrary
 * may follow each other any number of times: a load keeps nothing (no TLS
 * index, handle or memory) once the DLL is freed. Do not call FreeLibrary
 * while another thread is inside one of its functions. */
#ifndef ADVANCEDENTRYSILENT_READER_H
#define ADVANCEDENTRYSILENT_READER_H

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef ADVANCEDENTRYSILENT_READER_BUILD
/* The library's .def file exports the functions, each at its ordinal (a
   dllexport here as well makes lld number them by name instead). */
#define AESR_API
#else
#define AESR_API __declspec(dllimport)
#endif

enum {
    AESR_OK = 0,
    AESR_NOT_FOUND = 1,            /* no such key, value, file or line */
    AESR_BUFFER_TOO_SMALL = 2,     /* *size holds the size needed */
    AESR_INVALID_ARGUMENT = 3,     /* a null pointer, or an unknown key or form */
    AESR_NAME_REFUSED = 4,         /* the plug-in refuses this application name */
    AESR_NO_DOCUMENTS_FOLDER = 5,  /* Windows gives no common documents folder */
    AESR_NOT_TEXT = 6,             /* not text of the ANSI code page, or a folder it cannot spell */
    AESR_WRONG_TYPE = 7,           /* DataFolder is no string value (REG_SZ) */
    AESR_FILE_TOO_LARGE = 8,       /* index.dat is larger than AESR_MAX_FILE_BYTES */
    AESR_NO_LINE_END = 9,          /* index.dat is empty or its last line has no CR LF */
    AESR_FILE_HELD = 10,           /* another program kept index.dat from being opened past the retries */
    AESR_ACCESS_DENIED = 11,       /* the key or the file may not be read */
    AESR_OUT_OF_MEMORY = 12,
    AESR_SYSTEM_ERROR = 13,        /* any other failure of Windows */
    AESR_NOT_PLAIN_FILE = 14       /* index.dat or its folder is a link (symbolic link, junction, mount
                                      point), or index.dat is no disk file (a pipe, a device) */
};

/* The largest index.dat that is read; a buffer of this size always holds it. */
#define AESR_MAX_FILE_BYTES 65536

/* The lines of index.dat, and the forms in which a value is given. */
enum { AESR_CLIENTMODE = 1, AESR_MATERIALPATH = 2 };
enum {
    AESR_RAW = 1,  /* char: the bytes as written, ANSI code page, NUL added */
    AESR_TEXT = 2, /* wchar_t: those bytes as UTF-16, by the ANSI code page */
    AESR_PATH = 3  /* wchar_t: the text with one pair of surrounding double quotes removed */
};

/* "DataFolder" under HKLM\SOFTWARE\Varnholt\Quenby, always from the 32-bit
 * registry view, where the 32-bit plug-in writes it (a 64-bit process sees
 * it nowhere else): the machine's common documents folder, in UTF-16, of any
 * length. AESR_NOT_FOUND when the key or the value is missing. */
AESR_API int __cdecl AesrRegisteredDataFolder(wchar_t* buffer, size_t* size);

/* The data folder the plug-in uses for `appName`: the common documents
 * folder (normalised: a full path, no trailing backslash but a drive
 * root's), a backslash, the name. The plug-in's own plan, so the folder of
 * every name an installer adapter accepts, one the ANSI code page cannot
 * spell included (a Unicode NSIS installer writes such folders): a name
 * that would leave its folder ("", "..\x", "nul", "a:b", ...) gives
 * AESR_NAME_REFUSED; a common documents folder the ANSI code page cannot
 * spell exactly gives AESR_NOT_TEXT. The folder may not exist. */
AESR_API int __cdecl AesrAppDataFolder(const wchar_t* appName, wchar_t* buffer, size_t* size);

/* The same folder followed by "\index.dat". */
AESR_API int __cdecl AesrIndexFilePath(const wchar_t* appName, wchar_t* buffer, size_t* size);

/* Reads the file at `path` whole, in one open that shares reading, writing
 * and deleting (so that an installer's replace goes on while it is open),
 * and checks it: AESR_FILE_TOO_LARGE, AESR_NO_LINE_END. A sharing violation
 * is retried for about a second (AESR_FILE_HELD after that); a missing file
 * or folder gives AESR_NOT_FOUND. The file is read as the plug-in reads it:
 * its folder is opened inside its parent and held, and no link is followed.
 * A link at the file or at its folder, a hard link (a file with more than one
 * name) or a file that is no disk file gives AESR_NOT_PLAIN_FILE, and a
 * named pipe's server never acts as the caller; a folder the caller may not
 * list gives AESR_ACCESS_DENIED. `bytes` gets the file, `*size` its length
 * in bytes (no NUL is added); AESR_MAX_FILE_BYTES always suffice. */
AESR_API int __cdecl AesrReadIndexFile(const wchar_t* path, char* bytes, size_t* size);

/* One value of the file's bytes as AesrReadIndexFile gave them (`length`
 * bytes): `key` AESR_CLIENTMODE or AESR_MATERIALPATH, `form` AESR_RAW
 * (`buffer` is char*) or AESR_TEXT or AESR_PATH (`buffer` is wchar_t*).
 * AESR_NOT_FOUND when the file has no such line; AESR_NOT_TEXT when the
 * value is no text of the ANSI code page (AESR_RAW still gives it). */
AESR_API int __cdecl AesrIndexValue(const char* bytes, size_t length, int key, int form, void* buffer,
                                    size_t* size);

/* The reader's version (1.1.0 gives 1, 1, 0), the same as its version
 * resource's; AESR_INVALID_ARGUMENT when a pointer is null. */
AESR_API int __cdecl AesrVersion(unsigned* major, unsigned* minor, unsigned* patch);

/* A short English text for a status ("buffer too small"), never null. */
AESR_API const char* __cdecl AesrStatusText(int status);

#ifdef __cplusplus
}
#endif

#endif
