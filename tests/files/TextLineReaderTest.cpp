/*
 * Checks how TextLineReader cuts a byte source into lines. The bytes come from memory, in chunks
 * of a chosen size, or from a generator that can stand for a very large file. One helper drains a
 * reader into a list of lines, and another turns a thrown Error into its number so that it can be
 * compared. The tests cover line ends, codes 0 and 26, the longest line allowed, reading past the
 * end and starting again.
 */
#include "files/TextLineReader.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/Error.h"
#include "support/ChunkedSource.h"

namespace duplora {
namespace {

// A file of a given length filled with one repeated text, made up as it is read, which
// tells how much of it was read.
class GeneratedSource : public ByteSource {
public:
    // The pattern must not be empty, because read takes a remainder by its size.
    GeneratedSource(std::string pattern, std::size_t length)
        : pattern_(std::move(pattern)), length_(length) {}
    std::size_t read(char* buffer, std::size_t size) override {
        // Once the whole length has been given out this is 0, and the buffer is left alone.
        std::size_t count = std::min(size, length_ - position_);
        // The pattern runs on across calls: with a pattern of two characters and position 3, the
        // next byte is the second character.
        for (std::size_t index = 0; index < count; ++index)
            buffer[index] = pattern_[(position_ + index) % pattern_.size()];
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }
    std::size_t bytesRead() const { return position_; }

private:
    std::string pattern_;
    std::size_t length_;
    std::size_t position_ = 0;
};

// Asks atEnd before each line, because readLine past the end throws. An empty source gives an
// empty list.
std::vector<std::string> allLines(ByteSource& source) {
    TextLineReader reader(source);
    std::vector<std::string> lines;
    while (!reader.atEnd())
        lines.push_back(reader.readLine());
    return lines;
}

// Gives 0 when the operation returns normally. An exception of another type passes through to the
// test.
int errorNumberOf(auto&& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

// A CR and an LF side by side, in either order, make one line end, paired from the left: CR LF CR
// is one pair and a lone CR, so two empty lines. Two equal codes are two ends. A code 0 between CR
// and LF does not part them, and a file of codes 0 alone still has one empty line, while an empty
// file has none.
const LineCase kLineCases[] = {
    {"empty file", "", {}},
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
    {"lone CR", "one\rtwo\r", {"one", "two"}},
    {"lone LF", "one\ntwo\n", {"one", "two"}},
    {"LF CR", "one\n\rtwo\n\r", {"one", "two"}},
    {"last line without an end", "one\r\ntwo", {"one", "two"}},
    {"mixed ends", "a\r\nb\rc\nd\n\re", {"a", "b", "c", "d", "e"}},
    {"CR LF then CR is two ends", "\r\n\r", {"", ""}},
    {"LF CR then LF is two ends", "\n\r\n", {"", ""}},
    {"two CRs", "\r\r", {"", ""}},
    {"two LFs", "\n\n", {"", ""}},
    {"empty line between", "a\r\n\r\nb", {"a", "", "b"}},
    {"code 0 dropped", "a\0b\r\n\0c\0"s, {"ab", "c"}},
    {"code 0 between CR and LF", "a\r\0\nb"s, {"a", "b"}},
    {"only codes 0", "\0\0"s, {""}},
    {"Ctrl-Z after the last line", "one\r\ntwo\r\n\x1a", {"one", "two"}},
    {"Ctrl-Z ends a line", "one\x1atwo\r\n", {"one"}},
    {"Ctrl-Z between CR and LF", "one\r\x1a\ntwo", {"one"}},
    {"Ctrl-Z first",
     "\x1a"
     "one\r\n"s,
     {}},
    {"tabs, spaces and high bytes kept", "\t a \xff\x80\r", {"\t a \xff\x80"}},
};

TEST(TextLineReader, SplitsLinesAtEveryLineEndStyle) {
    for (const auto& c : kLineCases) {
        // Chunks of one byte put the CR and the LF of a pair into separate reads; 4096 holds any
        // of these cases whole.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
            ChunkedSource source(c.bytes, chunk);
            EXPECT_EQ(c.lines, allLines(source)) << c.name << ", chunks of " << chunk;
        }
    }
}

TEST(TextLineReader, ReadingPastTheEndIsError62) {
    for (const auto& c : kLineCases) {
        MemoryByteSource source(c.bytes);
        TextLineReader reader(source);
        // For a case without lines the loop does nothing, so the very first readLine must fail.
        for (std::size_t index = 0; index < c.lines.size(); ++index)
            reader.readLine();
        EXPECT_TRUE(reader.atEnd()) << c.name;
        EXPECT_EQ(62, errorNumberOf([&] { reader.readLine(); })) << c.name;
    }
}

TEST(TextLineReader, LineOf32767CharactersIsRead) {
    std::string bytes = std::string(32767, 'a') + "\r\nb";
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    EXPECT_EQ(std::string(32767, 'a'), reader.readLine());
    EXPECT_EQ("b", reader.readLine());
}

TEST(TextLineReader, LineOf32768CharactersIsError5) {
    std::string bytes = std::string(32768, 'a') + "\r\nb";
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    EXPECT_EQ(5, errorNumberOf([&] { reader.readLine(); }));
}

TEST(TextLineReader, CodesZeroDoNotCountTowardsTheLineLength) {
    // These are 32867 bytes before the CR, more than the limit, but only 32767 of them count.
    std::string bytes = std::string(32767, 'a') + std::string(100, '\0') + "\r";
    MemoryByteSource source(bytes);
    TextLineReader reader(source);
    EXPECT_EQ(std::string(32767, 'a'), reader.readLine());
}

TEST(TextLineReader, LongerLineFailsWithError5BeforeTheFileIsRead) {
    struct LongLine {
        const char* name;
        std::string pattern;
    };
    const LongLine cases[] = {
        {"one character", "a"}, {"spaces and tabs", " \t"}, {"with codes 0", "g\0"s}};
    for (const auto& c : cases) {
        // No pattern holds a line end, so this is a single line of 1 GiB. The reader must give up
        // within the first 1 MiB; with every second byte a code 0 it needs about 64 KiB to meet
        // 32768 characters.
        GeneratedSource source(c.pattern, std::size_t{1} << 30);
        TextLineReader reader(source);
        EXPECT_EQ(5, errorNumberOf([&] { reader.readLine(); })) << c.name;
        EXPECT_LT(source.bytesRead(), std::size_t{1} << 20) << c.name;
    }
}

TEST(TextLineReader, RestartReadsFromTheFirstByteAgain) {
    // Code 26 ends the file before "third". Restart has to undo that end as well as go back to the
    // first byte.
    MemoryByteSource source("first\r\nsecond\r\n\x1athird");
    TextLineReader reader(source);
    reader.readLine();
    reader.readLine();
    ASSERT_TRUE(reader.atEnd());
    reader.restart();
    EXPECT_EQ("first", reader.readLine());
    EXPECT_EQ("second", reader.readLine());
    EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace duplora
