// The reader's C interface in process (the 32-bit AdvancedEntrySilentReader.dll):
// the registered folder from a sandboxed HKLM, the plug-in's name rules, the
// caller's buffers, the file's refusals and retries, and a reader looping
// while two installers replace the file.
#include "AdvancedEntrySilentReader.hpp"

#include "Files.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "UnixShell.h"
#include "Wine.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Reader = AdvancedEntrySilent::Reader;
using TestSupport::RegistrySandbox;

// Fill pattern for output buffers. A unit that still holds it after a call was not written, so the
// tests can tell an untouched buffer from one that was filled and one that was overrun.
constexpr wchar_t kSentinel = 0xbdbd;
constexpr const char* kKey = "SOFTWARE\\Varnholt\\Quenby";

// A failed lookup is recorded as a test failure but does not stop the caller, which then gets an
// empty string.
std::wstring Documents()
{
    wchar_t path[MAX_PATH] = L"";
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    return path;
}

// Converts from the ANSI code page. The conversion gives no more UTF-16 units than there are
// bytes, so the string starts at the byte count and is then cut to the count the call returns. The
// length is passed explicitly, so no terminating NUL is counted.
std::wstring Wide(const std::string& ansi)
{
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

// While it lives, HKEY_LOCAL_MACHINE of this process is the sandbox.
class LocalMachineRedirect {
public:
    // The override holds for the whole process, not just this thread. Declare the object after the
    // sandbox whose key it takes: locals are destroyed in reverse order, so the real key is back
    // before the sandbox goes away.
    explicit LocalMachineRedirect(HKEY key) { EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS); }
    ~LocalMachineRedirect() { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }
    // A copy would restore the real HKEY_LOCAL_MACHINE when it is destroyed, while the first
    // object still counts on the redirection.
    LocalMachineRedirect(const LocalMachineRedirect&) = delete;
    LocalMachineRedirect& operator=(const LocalMachineRedirect&) = delete;
};

// What one call into the C interface left behind. The size goes in as the capacity and comes out
// as whatever the function made of it; the status starts at -1 so that a call that sets none
// shows.
struct Answer {
    int status = -1;
    size_t size = 0;
    std::wstring text;  // the whole buffer, sentinels included
};

// Runs a call on a sentinel-filled buffer that is one unit longer than the capacity it is told.
// The extra unit is a guard: with a capacity of 8 the text has 9 units, and the ninth must still
// be the sentinel afterwards.
template <class Call>
Answer Ask(Call call, size_t capacity)
{
    Answer answer;
    answer.text.assign(capacity + 1, kSentinel);
    answer.size = capacity;
    answer.status = call(&answer.text[0], &answer.size);
    return answer;
}

TEST(ReaderRegisteredDataFolder, ReadsTheStringOfAnyLengthAndRefusesOtherTypes)
{
    RegistrySandbox sandbox;
    LocalMachineRedirect redirect(sandbox.Handle());
    const auto registered = [](wchar_t* buffer, size_t* size) { return AesrRegisteredDataFolder(buffer, size); };

    // Asked before the test creates the key, so this covers a missing key rather than a missing
    // value.
    Answer missing = Ask(registered, 8);
    EXPECT_EQ(missing.status, AESR_NOT_FOUND);
    EXPECT_EQ(missing.size, 8u) << "the size changed on a failure";
    EXPECT_EQ(missing.text, std::wstring(9, kSentinel));

    sandbox.CreateKey(kKey);
    // 3 + 1000 = 1003 characters, well beyond MAX_PATH, so an implementation with a fixed path
    // buffer would fail here. With the NUL the caller needs 1004 units.
    const std::string folder = "C:\\" + std::string(1000, 'f');
    TestSupport::SetRawValue(sandbox.Handle(), kKey, "DataFolder", REG_SZ, folder + '\0');
    // Too small a buffer is the failure that does change the size: it comes back as the 1004 units
    // needed, while all 11 units, guard included, stay as they were.
    Answer small = Ask(registered, 10);
    EXPECT_EQ(small.status, AESR_BUFFER_TOO_SMALL);
    EXPECT_EQ(small.size, folder.size() + 1);
    EXPECT_EQ(small.text, std::wstring(11, kSentinel)) << "the buffer was written";
    // Exactly enough room must succeed. The 1003 characters and the NUL fill the 1004 units, and
    // the one sentinel left at the end is the guard.
    Answer exact = Ask(registered, folder.size() + 1);
    EXPECT_EQ(exact.status, AESR_OK);
    EXPECT_EQ(exact.size, folder.size() + 1);
    EXPECT_EQ(exact.text, Wide(folder) + L'\0' + kSentinel);

    // Stored without its NUL: the data alone.
    TestSupport::SetRawValue(sandbox.Handle(), kKey, "DataFolder", REG_SZ, "C:\\Docs");
    // The returned size still counts a NUL that the registry data lacks: 7 characters give 8
    // units.
    Answer unterminated = Ask(registered, 64);
    EXPECT_EQ(unterminated.status, AESR_OK);
    EXPECT_EQ(unterminated.text.substr(0, unterminated.size), std::wstring(L"C:\\Docs") + L'\0');

    TestSupport::SetRawValue(sandbox.Handle(), kKey, "DataFolder", REG_DWORD, std::string(4, '\1'));
    EXPECT_EQ(Ask(registered, 64).status, AESR_WRONG_TYPE);
    // The same registry state through the C++ interface, where the status becomes an Error inside
    // a Result that tests false.
    const Reader::Result<std::wstring> result = Reader::RegisteredDataFolder();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.GetError(), Reader::Error::WrongType);
    EXPECT_STREQ(Reader::ErrorText(result.GetError()), "DataFolder is not a string value");

    // A null buffer is refused here because the size is not 0; with a size of 0 the functions of
    // the size query test answer with the size needed instead.
    size_t size = 4;
    EXPECT_EQ(AesrRegisteredDataFolder(nullptr, &size), AESR_INVALID_ARGUMENT);
    wchar_t buffer[4];
    EXPECT_EQ(AesrRegisteredDataFolder(buffer, nullptr), AESR_INVALID_ARGUMENT);
}

TEST(ReaderAppDataFolder, FollowsThePluginsNameRules)
{
    const std::wstring documents = Documents();
    // Each name goes through both the folder and the file function, which must agree on the
    // status. A name may contain a backslash, as in Vendor\App, but not a leading one, a drive, a
    // parent step, a device name, a trailing dot or a wildcard.
    const struct {
        const wchar_t* name;
        int status;
    } cases[] = {
        {L"App", AESR_OK},
        {L"Vendor\\App", AESR_OK},
        {L"", AESR_NAME_REFUSED},
        {L"..\\..\\Windows", AESR_NAME_REFUSED},
        {L"Vendor\\..\\x", AESR_NAME_REFUSED},
        {L"\\App", AESR_NAME_REFUSED},
        {L"C:\\App", AESR_NAME_REFUSED},
        {L"nul", AESR_NAME_REFUSED},
        {L"App.", AESR_NAME_REFUSED},
        {L"a*b", AESR_NAME_REFUSED},
        // No ANSI code page of Windows spells U+0100 exactly; a Unicode
        // installer still writes the folder of this name.
        {L"\u0100pp", AESR_OK},
        {L"\u041a\u0443\u0440\u0441\u044b", AESR_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "name of " << std::wcslen(c.name) << " units, status " << c.status);
        const Answer folder =
            Ask([&](wchar_t* buffer, size_t* size) { return AesrAppDataFolder(c.name, buffer, size); }, 600);
        EXPECT_EQ(folder.status, c.status);
        const Answer file =
            Ask([&](wchar_t* buffer, size_t* size) { return AesrIndexFilePath(c.name, buffer, size); }, 600);
        EXPECT_EQ(file.status, c.status);
        // A refused name leaves the caller's size at 600 and all 601 units untouched, so there is
        // no answer to compare and the loop moves on.
        if (c.status != AESR_OK) {
            EXPECT_EQ(folder.size, 600u);
            EXPECT_EQ(folder.text, std::wstring(601, kSentinel));
            continue;
        }
        const std::wstring expected = documents + L"\\" + c.name;
        EXPECT_EQ(folder.text.substr(0, folder.size), expected + L'\0');
        EXPECT_EQ(file.text.substr(0, file.size), expected + L"\\index.dat" + L'\0');
    }
    // A null name is an invalid argument, whereas the empty name in the table is a refused name.
    size_t size = 4;
    wchar_t buffer[4];
    EXPECT_EQ(AesrAppDataFolder(nullptr, buffer, &size), AESR_INVALID_ARGUMENT);
}

TEST(ReaderAppDataFolder, NoDocumentsFolderIsAnError)
{
    TestSupport::BrokenCommonDocuments broken;
    // The table test above accepts the same name, so the error has to come from the documents
    // folder and not from the name rules.
    const Reader::Result<std::wstring> folder = Reader::DataFolderOf(L"App");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.GetError(), Reader::Error::NoDocumentsFolder);
}

// Gives each test an empty folder beside the test program, with the process id in its name so that
// test processes running at the same time do not share it. Tests that need further folders derive
// their names from folder_ and remove them themselves.
class ReaderIndexFileRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestSupport::ProgramFolder() + "reader-test-" + std::to_string(GetCurrentProcessId());
        // Clears what an earlier run under the same process id may have left, since
        // CreateDirectoryA fails on a folder that exists.
        Remove();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        file_ = folder_ + "\\index.dat";
    }
    void TearDown() override { Remove(); }
    // Builds the file's path from folder_ because SetUp calls this before file_ is set. It deletes
    // index.dat alone, and RemoveDirectoryA fails on a folder that is not empty, so a test that
    // puts anything else there has to delete it first.
    void Remove() const
    {
        DeleteFileA((folder_ + "\\index.dat").c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::wstring WideFile() const { return Wide(file_); }
    // Offers the reader its largest file size in a buffer filled with 0xbd bytes. The string is
    // cut to the file's size on success alone; after a failure it keeps its full length, so a test
    // can compare the whole buffer with the fill.
    int Read(std::string& bytes) const
    {
        bytes.assign(AESR_MAX_FILE_BYTES, '\xbd');
        size_t size = bytes.size();
        const int status = AesrReadIndexFile(WideFile().c_str(), &bytes[0], &size);
        if (status == AESR_OK)
            bytes.resize(size);
        return status;
    }

    std::string folder_;
    std::string file_;
};

TEST_F(ReaderIndexFileRead, GivesTheFileWholeAndItsValuesInEveryForm)
{
    const std::string written = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\My Material\"\r\n";
    ASSERT_TRUE(TestSupport::WriteFileBytes(file_, written));
    std::string bytes;
    ASSERT_EQ(Read(bytes), AESR_OK);
    EXPECT_EQ(bytes, written);

    // The file has 14 + 31 = 45 bytes. The size for a file counts its bytes and no NUL, unlike the
    // sizes for strings.
    std::string small(10, '\xbd');
    size_t size = small.size();
    EXPECT_EQ(AesrReadIndexFile(WideFile().c_str(), &small[0], &size), AESR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, written.size());
    EXPECT_EQ(small, std::string(10, '\xbd'));

    // The raw form keeps the quotes and adds a NUL, so its 16 characters give a size of 17,
    // counted in bytes. The text form below gives the same characters as UTF-16 units.
    char raw[64];
    size = sizeof raw;
    ASSERT_EQ(AesrIndexValue(bytes.data(), bytes.size(), AESR_MATERIALPATH, AESR_RAW, raw, &size), AESR_OK);
    EXPECT_EQ(std::string(raw, size), std::string("\"D:\\My Material\"") + '\0');
    const Answer text = Ask(
        [&](wchar_t* b, size_t* s) { return AesrIndexValue(bytes.data(), bytes.size(), AESR_MATERIALPATH, AESR_TEXT, b, s); },
        64);
    EXPECT_EQ(text.text.substr(0, text.size), std::wstring(L"\"D:\\My Material\"") + L'\0');
    // The path form drops the surrounding quotes: 14 characters and the NUL, 15 units.
    const Answer path = Ask(
        [&](wchar_t* b, size_t* s) { return AesrIndexValue(bytes.data(), bytes.size(), AESR_MATERIALPATH, AESR_PATH, b, s); },
        64);
    EXPECT_EQ(path.text.substr(0, path.size), std::wstring(L"D:\\My Material") + L'\0');
    // One unit short: 14 would hold the characters but not the NUL, and a path cut off or left
    // unterminated must not pass for a success.
    const Answer tight = Ask(
        [&](wchar_t* b, size_t* s) { return AesrIndexValue(bytes.data(), bytes.size(), AESR_MATERIALPATH, AESR_PATH, b, s); },
        14);
    EXPECT_EQ(tight.status, AESR_BUFFER_TOO_SMALL);
    EXPECT_EQ(tight.size, 15u);

    const std::string onlyClientMode = "CLIENTMODE\t1\r\n";
    // The size has to be set again before each use because the last successful call lowered it to
    // 17.
    size = sizeof raw;
    EXPECT_EQ(AesrIndexValue(onlyClientMode.data(), onlyClientMode.size(), AESR_MATERIALPATH, AESR_RAW, raw, &size),
              AESR_NOT_FOUND);
    EXPECT_EQ(AesrIndexValue(bytes.data(), bytes.size(), 3, AESR_RAW, raw, &size), AESR_INVALID_ARGUMENT);
    EXPECT_EQ(AesrIndexValue(bytes.data(), bytes.size(), AESR_CLIENTMODE, 0, raw, &size), AESR_INVALID_ARGUMENT);

    const Reader::Result<Reader::IndexFile> file = Reader::ReadIndexFile(WideFile());
    ASSERT_TRUE(file);
    // Each value is optional, so its presence is asserted before it is dereferenced; a failed
    // ASSERT leaves the test at once.
    ASSERT_TRUE(file.Value().ClientMode);
    EXPECT_EQ(file.Value().ClientMode->Text, L"1");
    ASSERT_TRUE(file.Value().MaterialPath);
    EXPECT_EQ(file.Value().MaterialPath->Path, L"D:\\My Material");
}

// The size query: a null buffer with a size of 0 gives AESR_BUFFER_TOO_SMALL
// and the size needed, in every function that fills a buffer; a null buffer
// with any other size is an invalid argument.
TEST_F(ReaderIndexFileRead, NullBufferOfSizeZeroAsksForTheSize)
{
    const std::string written = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\My Material\"\r\n";
    ASSERT_TRUE(TestSupport::WriteFileBytes(file_, written));
    const std::wstring documents = Documents();
    // The calls take void* so that functions filling bytes and functions filling wide units fit
    // one table. The needed sizes count the NUL where there is one: \App adds 4 + 1 = 5 to the
    // documents path, \App\index.dat adds 14 + 1 = 15, and the file's own bytes have none. In the
    // last entry sizeof counts chars, which equals the number of wide units wanted.
    const struct {
        const char* what;
        std::function<int(void*, size_t*)> call;
        size_t needed;
    } cases[] = {
        {"AesrAppDataFolder", [](void* b, size_t* s) { return AesrAppDataFolder(L"App", static_cast<wchar_t*>(b), s); },
         documents.size() + 5},
        {"AesrIndexFilePath", [](void* b, size_t* s) { return AesrIndexFilePath(L"App", static_cast<wchar_t*>(b), s); },
         documents.size() + 15},
        {"AesrReadIndexFile",
         [this](void* b, size_t* s) { return AesrReadIndexFile(WideFile().c_str(), static_cast<char*>(b), s); },
         written.size()},
        {"AesrIndexValue AESR_RAW",
         [&written](void* b, size_t* s) {
             return AesrIndexValue(written.data(), written.size(), AESR_MATERIALPATH, AESR_RAW, b, s);
         },
         sizeof "\"D:\\My Material\""},
        {"AesrIndexValue AESR_PATH",
         [&written](void* b, size_t* s) {
             return AesrIndexValue(written.data(), written.size(), AESR_MATERIALPATH, AESR_PATH, b, s);
         },
         sizeof "D:\\My Material"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t size = 0;
        EXPECT_EQ(c.call(nullptr, &size), AESR_BUFFER_TOO_SMALL);
        EXPECT_EQ(size, c.needed);
        size = 1;
        EXPECT_EQ(c.call(nullptr, &size), AESR_INVALID_ARGUMENT);
        EXPECT_EQ(size, 1u) << "the size is not touched";
    }
}

TEST(ReaderVersion, IsTheProjectVersion)
{
    // Starting values that are no plausible version, so a number the function fails to set shows
    // up in the comparison.
    unsigned major = 0xdeadbeef, minor = 0xdeadbeef, patch = 0xdeadbeef;
    ASSERT_EQ(AesrVersion(&major, &minor, &patch), AESR_OK);
    EXPECT_EQ(major, EXPECTED_VERSION_MAJOR);
    EXPECT_EQ(minor, EXPECTED_VERSION_MINOR);
    EXPECT_EQ(patch, EXPECTED_VERSION_PATCH);
    EXPECT_EQ(AesrVersion(nullptr, &minor, &patch), AESR_INVALID_ARGUMENT);
}

TEST_F(ReaderIndexFileRead, RefusesWhatIsNoFileOfThePlugin)
{
    // The first two entries sit on either side of the limit. The name and tab take 13 bytes and
    // the line end 2, so a path of the maximum less 15 makes a file of exactly the maximum, which
    // is read; one more byte is refused. The entry without a line end has a complete first line,
    // so it is the end of the file that counts.
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"64 KiB", "MATERIALPATH\t" + std::string(AESR_MAX_FILE_BYTES - 15, 'a') + "\r\n", AESR_OK},
        {"64 KiB and one byte", "MATERIALPATH\t" + std::string(AESR_MAX_FILE_BYTES - 14, 'a') + "\r\n",
         AESR_FILE_TOO_LARGE},
        {"a megabyte", std::string(1 << 20, 'a'), AESR_FILE_TOO_LARGE},
        {"no line end", "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M", AESR_NO_LINE_END},
        {"empty", "", AESR_NO_LINE_END},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TestSupport::WriteFileBytes(file_, c.bytes));
        std::string bytes;
        // The second Read in the message runs only if the comparison fails, because gtest
        // evaluates the streamed text for failures alone. When it passes, the buffer checked below
        // is the one from the first call.
        EXPECT_EQ(Read(bytes), c.status) << AesrStatusText(Read(bytes));
        if (c.status != AESR_OK) {
            EXPECT_EQ(bytes, std::string(AESR_MAX_FILE_BYTES, '\xbd')) << "the buffer was written";
        }
    }
    DeleteFileA(file_.c_str());
    std::string bytes;
    EXPECT_EQ(Read(bytes), AESR_NOT_FOUND);
    const std::wstring inMissingFolder = Wide(folder_) + L"\\missing\\index.dat";
    // The failed Read above left the string at its full length, so this is again the largest
    // capacity.
    size_t size = bytes.size();
    EXPECT_EQ(AesrReadIndexFile(inMissingFolder.c_str(), &bytes[0], &size), AESR_NOT_FOUND);
}

// What a user who can write the data folder may plant where the reader
// looks: a link or a hard link at index.dat, the data folder a link, and a
// named pipe at index.dat (Wine gives Windows programs a Unix symlink as a link and a Unix
// FIFO as a pipe). Each is refused, promptly, and nothing is read through
// it. On Windows the same refusal covers junctions, mount points and
// symbolic links by their reparse attribute, and a link to \\.\pipe\...
// by GetFileType.
TEST_F(ReaderIndexFileRead, RefusesLinksAndPipes)
{
    SKIP_UNLESS_WINE("Unix symlinks (ln -s) and FIFOs (mkfifo) in the prefix");
    const std::string elsewhere = folder_ + "-elsewhere";
    const std::string linkedFolder = folder_ + "-linked";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(TestSupport::WriteFileBytes(elsewhere + "\\index.dat", "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Victim\r\n"));
    const std::optional<std::string> unixFolder = TestSupport::UnixPath(folder_);
    const std::optional<std::string> unixElsewhere = TestSupport::UnixPath(elsewhere);
    ASSERT_TRUE(unixFolder && unixElsewhere);
    // The Unix spelling of linkedFolder: the link is made under this name and read under the
    // other.
    const std::string unixLinked = *unixFolder + "-linked";
    using TestSupport::ShellQuote;
    // The plant command sets up the case in the shell, and read is the path handed to the reader.
    // They differ in the linked-folder case, where index.dat is an ordinary file and the link is
    // one level above it.
    const struct {
        const char* what;
        std::string plant;
        std::string read;
    } cases[] = {
        {"index.dat a link to a file elsewhere",
         "ln -s " + ShellQuote(*unixElsewhere + "/index.dat") + " " + ShellQuote(*unixFolder + "/index.dat"), file_},
        {"index.dat a link to a file beside it",
         "cp " + ShellQuote(*unixElsewhere + "/index.dat") + " " + ShellQuote(*unixFolder + "/real.dat") + " && ln -s real.dat " +
             ShellQuote(*unixFolder + "/index.dat"),
         file_},
        {"the data folder a link to a folder elsewhere",
         "ln -s " + ShellQuote(*unixElsewhere) + " " + ShellQuote(unixLinked), linkedFolder + "\\index.dat"},
        {"index.dat a named pipe", "mkfifo " + ShellQuote(*unixFolder + "/index.dat"), file_},
        // One file with two names: the writers never read one either.
        {"index.dat a hard link to a file elsewhere",
         "ln " + ShellQuote(*unixElsewhere + "/index.dat") + " " + ShellQuote(*unixFolder + "/index.dat"), file_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::ShellRun planted = TestSupport::RunShell(c.plant);
        ASSERT_EQ(planted.exitCode, 0) << planted.output;

        std::string bytes(AESR_MAX_FILE_BYTES, '\xbd');
        size_t size = bytes.size();
        const std::wstring path = Wide(c.read);
        // Stays -1 until the call returns, which is how the waiting loop below knows that it has.
        std::atomic<int> status{-1};
        // On a thread of its own because opening a FIFO that has no writer can block, and on the
        // test's thread that would hang the whole run instead of failing one case.
        std::thread read([&] { status = AesrReadIndexFile(path.c_str(), &bytes[0], &size); });
        const auto start = std::chrono::steady_clock::now();
        while (status == -1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            Sleep(10);
        // Recorded before the FIFO is given a writer, so a read that ends only through that help
        // still counts as blocked.
        const bool returned = status != -1;
        if (!returned)  // a blocked open of the FIFO ends once a writer comes
            TestSupport::RunShell("echo x > " + ShellQuote(*unixFolder + "/index.dat"));
        // The thread uses path, bytes and size of this round by reference, so it must end before
        // they are checked or go out of scope.
        read.join();
        EXPECT_TRUE(returned) << "the read blocked";
        EXPECT_EQ(status, AESR_NOT_PLAIN_FILE) << AesrStatusText(status);
        EXPECT_EQ(bytes, std::string(AESR_MAX_FILE_BYTES, '\xbd')) << "read through it";

        // Clears the names for the next case, since ln and mkfifo fail on one that exists. Without
        // -r, rm removes the link to the folder and not the folder it points to.
        const TestSupport::ShellRun removed = TestSupport::RunShell(
            "rm -f " + ShellQuote(*unixFolder + "/index.dat") + " " + ShellQuote(*unixFolder + "/real.dat") + " " +
            ShellQuote(unixLinked));
        EXPECT_EQ(removed.exitCode, 0) << removed.output;
    }
    // The file the links led to must still be there after the reads and the clean-up.
    EXPECT_TRUE(TestSupport::ReadFileBytes(elsewhere + "\\index.dat"));
    DeleteFileA((elsewhere + "\\index.dat").c_str());
    RemoveDirectoryA(elsewhere.c_str());
}

// The folder named by its 8.3 alias: the writers refuse to work in a folder
// that its parent does not list under the name they were given
// (data-folder-linked), and the reader refuses to read there alike.
TEST_F(ReaderIndexFileRead, RefusesTheFolderByItsShortName)
{
    const std::string longFolder = folder_ + "-with-a-long-name";
    ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
    ASSERT_TRUE(TestSupport::WriteFileBytes(longFolder + "\\index.dat", "CLIENTMODE\t1\r\n"));
    char alias[MAX_PATH] = "";
    const DWORD length = GetShortPathNameA(longFolder.c_str(), alias, MAX_PATH);
    // A length of 0 is a failure, and MAX_PATH or more means the buffer was too small. Where no
    // short name exists the call gives the long one back, so an equal path counts as no alias.
    const bool hasAlias = length > 0 && length < MAX_PATH && _stricmp(alias, longFolder.c_str()) != 0;
    if (hasAlias) {
        std::string bytes(AESR_MAX_FILE_BYTES, '\xbd');
        size_t size = bytes.size();
        const std::wstring path = Wide(std::string(alias) + "\\index.dat");
        const int status = AesrReadIndexFile(path.c_str(), &bytes[0], &size);
        EXPECT_EQ(status, AESR_NOT_PLAIN_FILE) << AesrStatusText(status) << " for " << alias;
        // The same file under its long name must be readable, which shows that the refusal came
        // from the name and not from the file.
        const std::wstring byName = Wide(longFolder + "\\index.dat");
        size = bytes.size();
        EXPECT_EQ(AesrReadIndexFile(byName.c_str(), &bytes[0], &size), AESR_OK);
    }
    DeleteFileA((longFolder + "\\index.dat").c_str());
    RemoveDirectoryA(longFolder.c_str());
    // Comes after the clean-up because GTEST_SKIP returns from the test.
    if (!hasAlias)
        GTEST_SKIP() << "the file system gives the folder no 8.3 alias";
}

// A program that holds the file without sharing it: the read waits and then
// gets it, or gives AESR_FILE_HELD after its retries; never a torn file.
TEST_F(ReaderIndexFileRead, RetriesWhileAnotherProgramHoldsTheFile)
{
    const std::string written = "CLIENTMODE\t1\r\n";
    ASSERT_TRUE(TestSupport::WriteFileBytes(file_, written));
    // A share mode of 0 makes every other open of the file fail with a sharing violation until
    // this handle is closed.
    HANDLE held = CreateFileA(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([&] {
        Sleep(300);
        CloseHandle(held);
    });
    std::string bytes;
    const int status = Read(bytes);
    // The thread closes the handle through a reference to held, so it must be done before held is
    // assigned again below.
    release.join();
    EXPECT_EQ(status, AESR_OK) << "released after 300 ms, within the retries";
    EXPECT_EQ(bytes, written);

    held = CreateFileA(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // This time the handle stays open until the read has returned, so the retries have to run out.
    EXPECT_EQ(Read(bytes), AESR_FILE_HELD);
    CloseHandle(held);
}

// Collects the lines that programs give OutputDebugStringA while no
// debugger is attached, as DebugView does: through the shared buffer
// DBWIN_BUFFER (a process id, then the text) and its two events. The
// plug-in tells each call's outcome that way.
class DebugLines {
public:
    // Both events are auto-reset and start unsignalled. If any object cannot be had, a failure is
    // recorded and no thread starts; Stop and the destructor cope with that because they check
    // what exists.
    DebugLines()
    {
        bufferReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
        dataReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
        mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER");
        view_ = mapping_ ? static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 4096)) : nullptr;
        EXPECT_TRUE(bufferReady_ && dataReady_ && view_) << "no debug output buffer: " << GetLastError();
        if (bufferReady_ && dataReady_ && view_)
            thread_ = std::thread([this] { Loop(); });
    }
    ~DebugLines()
    {
        // The thread has to end first, as it reads the view and waits on the events released
        // below.
        Stop();
        if (view_)
            UnmapViewOfFile(view_);
        for (HANDLE handle : {mapping_, dataReady_, bufferReady_})
            if (handle)
                CloseHandle(handle);
    }
    // May be called more than once: the test calls it to read the lines, and the destructor calls
    // it again, when the thread is no longer joinable. It can take about 50 ms, the length of one
    // wait in Loop.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Only after Stop().
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    // Runs on the collecting thread. Signalling bufferReady_ lets one program write; that program
    // then signals dataReady_, and the buffer belongs to this thread until it signals bufferReady_
    // again.
    void Loop()
    {
        SetEvent(bufferReady_);
        while (!stop_) {
            // The timeout brings the loop back to stop_ when no output arrives; an endless wait
            // would make Stop hang.
            if (WaitForSingleObject(dataReady_, 50) != WAIT_OBJECT_0)
                continue;
            // The text follows the 4-byte process id, which leaves 4092 bytes for it. The bounded
            // length keeps the read inside the view even if no NUL is found.
            const char* text = view_ + sizeof(DWORD);
            lines_.emplace_back(text, strnlen(text, 4096 - sizeof(DWORD)));
            // Must follow the copy, or the next program could overwrite the text while it is being
            // read.
            SetEvent(bufferReady_);
        }
    }

    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    HANDLE mapping_ = nullptr;
    const char* view_ = nullptr;
    std::atomic<bool> stop_{false};
    // Has no lock: the thread appends to it, and others may read it once Stop has joined the
    // thread.
    std::vector<std::string> lines_;
    std::thread thread_;
};

// Forty times over, two installer processes replace the same index.dat at once while a thread of
// this process keeps reading it. The reader sorts each result into whole, torn or failed, and the
// plug-in's debug output shows whether each replace succeeded.
TEST(ReaderWhileInstallersReplace, NeverSeesATornFileAndNeverMakesAReplaceFail)
{
    const std::string app = "reader-two-installers";
    const std::string documents = TestSupport::CommonDocumentsFolder().value_or("");
    ASSERT_FALSE(documents.empty());
    const std::string folder = documents + "\\" + app;
    const std::string file = folder + "\\index.dat";
    const auto removeAll = [&] {
        DeleteFileA(file.c_str());
        RemoveDirectoryA(folder.c_str());
    };
    removeAll();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));

    // Paths of different lengths, so that a mix of the two shows.
    const std::string pathA = "D:\\" + std::string(3000, 'a');
    const std::string pathB = "D:\\" + std::string(1500, 'b');
    // Writes the installer's command line to a file, because the installer host takes it from
    // there, and returns the line that starts the host. The file is read anew in each round, so it
    // must stay until the last one has ended.
    const auto lineFor = [&](const std::string& tag, const std::string& path) {
        const std::string commandFile = TestSupport::ProgramFolder() + "reader-" + tag + ".txt";
        EXPECT_TRUE(TestSupport::WriteFileBytes(commandFile, "setup.exe path=" + path));
        return TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe") + " --var-file " +
               TestSupport::QuoteArgument("<InstallerCommandLine>=" + commandFile) + " --var " +
               TestSupport::QuoteArgument("<AppNameForDLL>=" + app) + " AdvancedEntry";
    };
    const std::string lineA = lineFor("writer-a", pathA);
    const std::string lineB = lineFor("writer-b", pathB);
    // Every content the file may have at any moment. A read that matches none of them is counted
    // as torn. Only the keys are looked up; the letters are labels.
    const std::map<std::string, char> whole = {{"CLIENTMODE\t1\r\nMATERIALPATH\t" + pathA + "\r\n", 'a'},
                                               {"CLIENTMODE\t1\r\nMATERIALPATH\t" + pathB + "\r\n", 'b'},
                                               {"CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n", 'e'}};
    // Written before the reader starts, so that its first reads find a file and do not count as
    // failures.
    ASSERT_TRUE(TestSupport::WriteFileBytes(file, "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n"));

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, torn{0};
    // A plain map without a lock, touched by the reader thread alone until it has been joined.
    std::map<int, long> failures;
    std::thread reader([&] {
        const std::wstring path = Wide(file);
        std::string bytes(AESR_MAX_FILE_BYTES, '\0');
        while (!stop) {
            // The call replaces the size with the file's, so the full capacity has to be offered
            // again on each pass.
            size_t size = bytes.size();
            const int status = AesrReadIndexFile(path.c_str(), &bytes[0], &size);
            if (status != AESR_OK)
                ++failures[status];
            else if (whole.count(bytes.substr(0, size)) == 0)
                ++torn;
            else
                ++reads;
            // As an application that polls the file would. While the file
            // is open a rename over it fails (on Windows as under Wine), and
            // the plug-in tries again; a reader that reopened it without any
            // pause would hold it most of the time.
            Sleep(1);
        }
    });

    constexpr int kRounds = 40;
    // Created before the first installer starts, so that no outcome line goes by uncollected.
    DebugLines debug;
    for (int round = 0; round < kRounds; ++round) {
        TestSupport::ProgramRun runA, runB;
        std::thread writerA([&] { runA = TestSupport::RunProgram(lineA); });
        std::thread writerB([&] { runB = TestSupport::RunProgram(lineB); });
        // Both threads write to runA and runB, so the outputs may be read only after both joins.
        writerA.join();
        writerB.join();
        EXPECT_NE(runA.output.find("result: 1"), std::string::npos) << runA.output;
        EXPECT_NE(runB.output.find("result: 1"), std::string::npos) << runB.output;
    }
    // The reader must have ended before removeAll deletes the file; otherwise its last reads would
    // be counted as not found.
    stop = true;
    reader.join();
    debug.Stop();
    removeAll();
    for (const char* tag : {"writer-a", "writer-b"})
        DeleteFileA((TestSupport::ProgramFolder() + "reader-" + tag + ".txt").c_str());

    // The outcome lines of these calls (other tests' calls name other folders).
    std::map<std::string, int> outcomes;
    for (const std::string& line : debug.Lines()) {
        const std::size_t at = line.find("AdvancedEntry: ");
        if (at == std::string::npos || line.find("\\" + app) == std::string::npos)
            continue;
        // The outcome is the word between the prefix and the next colon: "AdvancedEntry: written:
        // ..." counts under "written". If no colon follows, substr takes the rest of the line.
        const std::size_t word = at + std::strlen("AdvancedEntry: ");
        ++outcomes[line.substr(word, line.find(':', word) - word)];
    }
    std::string seen;
    for (const auto& outcome : outcomes)
        seen += " " + std::to_string(outcome.second) + " x " + outcome.first + ";";
    // Two installers in 40 rounds make 80 replaces, and each must have reported success. The
    // summary string is built before this line because operator[] adds an entry of 0 if the word
    // was never seen.
    EXPECT_EQ(outcomes["written"], 2 * kRounds) << "outcomes:" << seen;
    std::printf("%d replaces, outcomes:%s reads: %ld whole, %ld torn, %zu kinds of failure\n", 2 * kRounds,
                seen.c_str(), reads.load(), torn.load(), failures.size());
    std::string failed;
    for (const auto& f : failures)
        failed += " " + std::to_string(f.second) + " x " + AesrStatusText(f.first) + ";";
    EXPECT_EQ(torn, 0) << "reads that saw a file neither installer wrote";
    EXPECT_TRUE(failures.empty()) << "reads that failed:" << failed;
    // Without this the two checks above would also pass if the reader had not completed a single
    // read.
    EXPECT_GT(reads, 0) << "the reader never read the file";
}

}  // namespace
