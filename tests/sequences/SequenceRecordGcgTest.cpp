/*
 * Tests opening GCG files through openSequenceRecord: what the record of a good file holds, and
 * which error numbers bad paths and files raise. errorNumberOf turns a thrown Error into its
 * number, so the failures fit one table. The good file is a fixture in the source tree; the bad
 * ones are made in a temporary folder.
 */
#include "sequences/SequenceRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Error.h"
#include "sequences/SequenceName.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

std::string fixture(const std::string& name) {
    return std::string(DUPLORA_SOURCE_DIR) + "/tests/files/fixtures/" + name;
}

int errorNumberOf(const std::string& name) {
    try {
        openSequenceRecord(name);
    } catch (const Error& error) {
        return error.number();
    }
    // 0 stands for opening without an Error.
    return 0;
}

TEST(ReadSequenceRecord, AGcgFileGivesItsDividerLineAndBasesFromPosition1) {
    SequenceRecord record = openSequenceRecord(fixture("short.gcg"));
    EXPECT_EQ("SHORTSEQ  Length: 72  Type: N  Check: 8308 ..", record.nameLine);
    EXPECT_EQ("", record.recordName);
    EXPECT_EQ(1, record.firstPosition);
    // The last position counts the 66 bases read, not the Length of 72 in the divider line, so 80
    // bases asked for from 58 come back as 9.
    EXPECT_EQ(66, record.lastPosition);
    EXPECT_EQ("GATTACAACGTCCGGTTAAGCGCTATACAGTTTGACAGGATCCAAGCTTGAATTCCCCGGGTTTAA",
              record.readBases(1, 80));
    EXPECT_EQ("CGGGTTTAA", record.readBases(58, 80));
    EXPECT_EQ("", record.readBases(67, 80));
    EXPECT_EQ(fixture("short.gcg"), sequenceFilePath(fixture("short.gcg")));
}

TEST(ReadSequenceRecord, TheImportsErrorsPassOn) {
    TempDir folder;
    struct ErrorCase {
        std::string name;
        int error;
    };
    const ErrorCase cases[] = {
        {folder.file("missing.gcg"), 53},
        {folder.file("nowhere/missing.gcg"), 76},
        {folder.write("headless.gcg", "acgt\r\nacgt\r\n"), 62},
        {folder.write("long.gcg", "x ..\r\n" + std::string(32768, 'a') + "\r\n"), 5},
        {folder.path().string(), 75},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(c.error, errorNumberOf(c.name)) << c.name;
}

}  // namespace
}  // namespace duplora
