/*
 * Writes small files with known bytes and checks whether startFileKindOf takes each for a view
 * file or for a sequence. A table pairs bytes with the expected kind, and one test puts each entry
 * into a temporary folder under a misleading extension. A second test passes names that cannot be
 * read as a file, which must come back as Sequence and not as an error.
 */
#include "files/StartFileKind.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace duplora {
namespace {

// Ten quoted records, with text in the first and the fourth. The count matters: the entry with
// nine records below is built the same way and must be a sequence.
constexpr const char* kTenRecords =
    "\"ACGT\"\r\n\"\"\r\n\"\"\r\n\"C\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

struct KindCase {
    const char* what;
    std::string bytes;
    StartFileKind kind;
};

const KindCase kKinds[] = {
    {"as the program saves it", kTenRecords, StartFileKind::ViewFile},
    {"spaces before the first quote", std::string("  ") + kTenRecords, StartFileKind::ViewFile},
    {"blank lines and spaces after the tenth record", std::string(kTenRecords) + "\r\n   \r\n\n",
     StartFileKind::ViewFile},
    {"line feeds alone", "\"A\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n",
     StartFileKind::ViewFile},
    {"ten items on one line", "\"A\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"",
     StartFileKind::ViewFile},
    {"a GCG file", "Title\r\n  x.seq  Length: 4  ..\r\n  1 acgt\r\n", StartFileKind::Sequence},
    {"a FASTA file", ">x\nACGT\n", StartFileKind::Sequence},
    {"an empty file", "", StartFileKind::Sequence},
    {"nine records", "\"A\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n",
     StartFileKind::Sequence},
    {"a quoted title above a longer GCG file",
     "\"Title\"\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n  Length: 4  ..\r\n  1 acgt\r\n",
     StartFileKind::Sequence},
    {"ten plain lines, which a sequence file may be",
     "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\n", StartFileKind::Sequence},
    {"a quoted record longer than any text", "\"" + std::string(40000, 'A') + "\"\r\n",
     StartFileKind::Sequence},
};

TEST(StartFileKind, ContentDecides) {
    TempDir folder;
    for (const KindCase& c : kKinds) {
        // The extension says the opposite of the content, and must not count.
        const char* name = c.kind == StartFileKind::ViewFile ? "file.seq" : "file.DPL";
        EXPECT_EQ(c.kind, startFileKindOf(folder.write(name, c.bytes))) << c.what;
        // The cases share two names, so the file goes before the next one is written.
        std::filesystem::remove(folder.file(name));
    }
}

TEST(StartFileKind, WhatDoesNotOpenGoesToTheImport) {
    TempDir folder;
    // This name exists and has the view file extension, but it is a directory, so there are no
    // bytes to judge.
    std::filesystem::create_directory(folder.file("folder.DPL"));
    EXPECT_EQ(StartFileKind::Sequence, startFileKindOf(folder.file("nosuch.DPL")));
    EXPECT_EQ(StartFileKind::Sequence, startFileKindOf(folder.file("folder.DPL")));
    EXPECT_EQ(StartFileKind::Sequence, startFileKindOf(""));
}

}  // namespace
}  // namespace duplora
