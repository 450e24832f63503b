/*
 * Checks NStringTool::ReadLine in two ways: against tables of expected lines and stream states,
 * and against a plain get() loop that reads the same file through a stream of its own. The fixture
 * gives each test a fresh folder, and its Write helper puts the raw bytes there for the streams to
 * open. Line text and state flags are compared after a call, because callers see the end of the
 * file only through the flags. The last tests cover throwing streams, read errors, a tied output
 * stream and streams that fail from the start.
 */
#include "NStringTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What reading one character at a time with get() gives; the tool must leave
// the same line and the same stream state. It only ends at the end of the
// file, so it is only used on streams that read well.
void ReferenceReadLine(std::ifstream& stream, std::string* line)
{
    // Cleared before the first get(), so a call at the end of the file, or one that throws there,
    // does not hand back the previous line.
    line->clear();
    for (;;) {
        const int c = stream.get();
        // The end shows only once get() has found nothing, which sets eof and fail together. A
        // last line without LF, such as "cd" in "ab\ncd", is therefore returned by the same call
        // that sets them.
        if (stream.eof())
            return;
        if (c == '\r')
            continue;
        // The LF is taken from the stream but not stored, so the next call starts right behind it.
        if (c == '\n')
            return;
        line->push_back(static_cast<char>(c));
    }
}

// Makes control characters visible in failure messages. The comparisons run on this form too,
// which loses nothing as long as the test data holds no literal text like <CR>.
std::string Printable(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else if (c == '\0') out += "<NUL>";
        else out += c;
    }
    return out;
}

// Each flag is followed by a space, so expectations must read "eof fail " with the trailing one.
// fail() is also true when only badbit is set, which then prints as "fail bad ".
std::string State(const std::ifstream& stream)
{
    std::string out;
    out += stream.eof() ? "eof " : "";
    out += stream.fail() ? "fail " : "";
    out += stream.bad() ? "bad " : "";
    return out.empty() ? "good" : out;
}

class ReadLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("advancedentrysilent-readline-" + std::to_string(std::random_device{}()));
        // create_directories returns true only when it makes the folder, so a leftover of the same
        // name has to go first or the assertion below would stop the test.
        fs::remove_all(dir_);
        ASSERT_TRUE(fs::create_directories(dir_));
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failed clean-up here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Writes in binary so that CR and LF reach the disk as given. The file name is the same on
    // each call, so a second call in one test replaces the earlier content.
    fs::path Write(const std::string& bytes)
    {
        const fs::path path = dir_ / "lines.txt";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, because buffered bytes may be written only now and a failure of
        // that shows in fail().
        out.close();
        EXPECT_FALSE(out.fail()) << path;
        return path;
    }

    fs::path dir_;
};

struct Step {
    std::string line;
    bool atEnd;  // eof and fail set; otherwise the stream is good
};

// One step per call, in order. The last step must be atEnd, since the test then makes one more
// call and expects the end state again.
struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<Step> steps;
};

TEST_F(ReadLineTest, LinesAndStreamStateAfterEveryCall)
{
    // Strings holding a NUL are built with a length, as a plain literal would end at it. A byte
    // 0xFF in a signed char equals -1, the usual EOF value, and must still come through as text.
    const FileCase cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {{"ab", false}, {"cd", false}, {"", true}}},
        {"LF alone", "ab\ncd\n", {{"ab", false}, {"cd", false}, {"", true}}},
        {"CR alone", "ab\rcd\r", {{"abcd", true}}},
        {"no final LF", "ab\ncd", {{"ab", false}, {"cd", true}}},
        {"final LF", "x\n", {{"x", false}, {"", true}}},
        {"empty file", "", {{"", true}}},
        {"stray CR", "a\rb\nc\r\rd\r\n", {{"ab", false}, {"cd", false}, {"", true}}},
        {"NUL", std::string("a\0b\n\0\n", 6), {{std::string("a\0b", 3), false}, {std::string("\0", 1), false}, {"", true}}},
        {"empty lines", "\n\r\n\n", {{"", false}, {"", false}, {"", false}, {"", true}}},
        {"CR only", "\r", {{"", true}}},
        {"LF CR", "a\n\rb", {{"a", false}, {"b", true}}},
        {"high bytes", "\xff\xe4\n\x1a" "z", {{"\xff\xe4", false}, {"\x1a" "z", true}}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream stream(Write(c.bytes), std::ios::binary);
        ASSERT_TRUE(stream.is_open());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            // The old content shows whether the tool clears the line, above all where the expected
            // line is empty.
            std::string line = "old";
            EXPECT_EQ(NStringTool::ReadLine(stream, &line), 1);
            EXPECT_EQ(Printable(line), Printable(c.steps[i].line));
            EXPECT_EQ(State(stream), c.steps[i].atEnd ? "eof fail " : "good");
        }
        // Once at the end, every further call gives an empty line and stays there.
        std::string line = "old";
        EXPECT_EQ(NStringTool::ReadLine(stream, &line), 1);
        EXPECT_EQ(line, "");
        EXPECT_EQ(State(stream), "eof fail ");
    }
}

// Runs both readers over the same file until the end and compares the line
// and the state after every call, and after one call beyond the end.
void ExpectSameAsGetLoop(const fs::path& path, std::ios::openmode mode)
{
    std::ifstream ours(path, mode);
    std::ifstream reference(path, mode);
    // A stream that did not open never reaches eof, so the reference loop would go on appending
    // without end.
    ASSERT_TRUE(ours.is_open() && reference.is_open());
    for (int call = 1;; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        std::string line = "old";
        std::string expected = "old";
        NStringTool::ReadLine(ours, &line);
        ReferenceReadLine(reference, &expected);
        // Fatal, because after one difference the two streams may stand at different places and
        // later calls would compare unrelated lines.
        ASSERT_EQ(Printable(line), Printable(expected));
        ASSERT_EQ(ours.rdstate(), reference.rdstate()) << State(ours) << " vs " << State(reference);
        if (reference.eof())
            break;
    }
    std::string line = "old";
    std::string expected = "old";
    NStringTool::ReadLine(ours, &line);
    ReferenceReadLine(reference, &expected);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(ours.rdstate(), reference.rdstate());
}

TEST_F(ReadLineTest, SameAsAGetLoopOnEveryShortFile)
{
    // Every file of up to five bytes drawn from a, CR, LF and NUL.
    const char alphabet[] = {'a', '\r', '\n', '\0'};
    std::vector<std::string> inputs = {""};
    // Builds the strings length by length: begin to end spans those of the previous length, and
    // each gets four successors. That gives 1 + 4 + 16 + 64 + 256 + 1024 = 1365 files. The end is
    // fixed before the inner loop because the vector grows meanwhile.
    for (std::size_t begin = 0, length = 1; length <= 5; ++length) {
        const std::size_t end = inputs.size();
        for (std::size_t i = begin; i < end; ++i)
            for (const char c : alphabet)
                inputs.push_back(inputs[i] + c);
        begin = end;
    }
    for (const std::string& bytes : inputs) {
        SCOPED_TRACE("[" + Printable(bytes) + "]");
        ExpectSameAsGetLoop(Write(bytes), std::ios::binary);
        // An ASSERT in the helper leaves only the helper, so the loop has to stop itself after the
        // first mismatch.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ReadLineTest, SameAsAGetLoopOnLinesLongerThanTheStreamBuffer)
{
    // The seed is fixed and the generator's raw output is used, so the file has the same bytes on
    // each run.
    std::mt19937 random(7);
    std::string bytes;
    for (int line = 0; line < 6; ++line) {
        const std::size_t length = 5000u + random() % 40000u;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned pick = random() % 64u;
            // About one byte in 64 is a CR and one in 64 a NUL; a pick of 2 gives 'c'.
            bytes += pick == 0 ? '\r' : pick == 1 ? '\0' : static_cast<char>('a' + pick % 26u);
        }
        bytes += line % 2 ? "\r\n" : "\n";
    }
    bytes += std::string(70000, 'z');  // a last line without LF
    ExpectSameAsGetLoop(Write(bytes), std::ios::binary);
}

TEST_F(ReadLineTest, CrLfFileOpenedInTextModeGivesTheSameLines)
{
    // Without the binary flag, Windows turns CR LF into LF before the tool sees it, while POSIX
    // passes the CR on. The lines must be the same either way.
    std::ifstream stream(Write("one\r\ntwo\r\n"));
    std::string line;
    NStringTool::ReadLine(stream, &line);
    EXPECT_EQ(line, "one");
    NStringTool::ReadLine(stream, &line);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(State(stream), "good");
    NStringTool::ReadLine(stream, &line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(State(stream), "eof fail ");
}

TEST_F(ReadLineTest, WithFailbitExceptionsTheLastLineHoldsNoCr)
{
    // The get() loop throws at the end of the file, from the get() that finds
    // nothing, with the line read so far already without CRs.
    for (const std::string bytes : {"ab\r\ncd\r", "a\rb", "\r", ""}) {
        SCOPED_TRACE("[" + Printable(bytes) + "]");
        const fs::path path = Write(bytes);
        std::ifstream ours(path, std::ios::binary);
        std::ifstream reference(path, std::ios::binary);
        // Setting the mask throws at once if failbit is already set, so it is done before any
        // read.
        ours.exceptions(std::ios::failbit);
        reference.exceptions(std::ios::failbit);
        std::string line, expected;
        bool oursThrew = false, referenceThrew = false;
        while (!oursThrew) {
            try {
                NStringTool::ReadLine(ours, &line);
            } catch (const std::ios_base::failure&) {
                oursThrew = true;
            }
            try {
                ReferenceReadLine(reference, &expected);
            } catch (const std::ios_base::failure&) {
                referenceThrew = true;
            }
            // Both must throw in the same call. For "ab\r\ncd\r" the first call gives "ab" and the
            // second throws, with "cd" already in the line.
            ASSERT_EQ(oursThrew, referenceThrew);
            EXPECT_EQ(Printable(line), Printable(expected));
            EXPECT_EQ(line.find('\r'), std::string::npos);
            EXPECT_EQ(ours.rdstate(), reference.rdstate());
        }
    }
}

TEST_F(ReadLineTest, ReadErrorLeavesTheStateAGetLoopLeaves)
{
    // A folder opens as a file stream on POSIX, and reading it fails (EISDIR):
    // the stream buffer reports the error, which get() turns into badbit and
    // failbit. Without a folder that opens, there is nothing to compare.
    std::ifstream ours(dir_, std::ios::binary);
    std::ifstream reference(dir_, std::ios::binary);
    if (!ours.is_open() || !reference.is_open())
        GTEST_SKIP() << "a folder does not open as a file stream here";
    std::string line = "old";
    std::string expected = "old";
    NStringTool::ReadLine(ours, &line);
    // A single get() stands in for the reference loop, which waits for eof and would not end on a
    // read error.
    char c;
    reference.get(c);
    expected.clear();
    EXPECT_EQ(line, expected);
    EXPECT_EQ(ours.rdstate(), reference.rdstate()) << State(ours) << " vs " << State(reference);
    EXPECT_TRUE(ours.fail());
}

// Counts the flushes (sync calls) that reach it.
class FlushCounter : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // A flush of the tied ostream arrives here through pubsync().
    int sync() override
    {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST_F(ReadLineTest, FlushesATiedStreamAsGetDoes)
{
    // Declared first and so destroyed last, as tied writes to it and stream points to tied.
    FlushCounter counter;
    std::ostream tied(&counter);
    std::ifstream stream(Write("ab\r\ncd"), std::ios::binary);
    stream.tie(&tied);
    tied << "prompt";
    std::string line;
    NStringTool::ReadLine(stream, &line);
    EXPECT_EQ(line, "ab");
    // One flush per ReadLine call, however many characters the line has.
    EXPECT_EQ(counter.flushes, 1);
    EXPECT_EQ(counter.str(), "prompt");
    NStringTool::ReadLine(stream, &line);
    EXPECT_EQ(line, "cd");
    EXPECT_EQ(counter.flushes, 2);
}

TEST_F(ReadLineTest, StreamThatCannotDeliverEndsTheCallWithFailSet)
{
    // This stream is still good until its first read, whereas the other two enter the loop with
    // failbit already set.
    std::ifstream neverOpened;
    std::ifstream missing(dir_ / "no-such-file.txt", std::ios::binary);
    std::ifstream failed(Write("data\n"), std::ios::binary);
    failed.setstate(std::ios::failbit);
    struct Case {
        const char* name;
        std::ifstream& stream;
    };
    const Case cases[] = {{"never opened", neverOpened}, {"missing file", missing}, {"already failed", failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second call shows that a failed stream keeps giving an empty line and does not hang.
        for (int call = 0; call < 2; ++call) {
            std::string line = "old";
            EXPECT_EQ(NStringTool::ReadLine(c.stream, &line), 1);
            EXPECT_EQ(line, "");
            EXPECT_TRUE(c.stream.fail()) << State(c.stream);
        }
    }
}

}  // namespace
