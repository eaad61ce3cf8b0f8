/*
 * Runs the built duplora-export as a child process in a temporary folder and checks what a user
 * would see: the exit status, both output streams and the files left behind. A table of bad view
 * files and output names goes through one loop, while separate tests cover links, pipes and the
 * replacing of an old output. The PNG tests decode the written image, and one compares it pixel by
 * pixel with a picture drawn in this process from the same view text. Each test makes its own
 * folder, so none relies on files of another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/ViewInfo.h"
#include "drawing/Picture.h"
#include "drawing/ScreenView.h"
#include "export/ExportProcess.h"
#include "export/ExportViews.h"
#include "figure/PngPixels.h"
#include "files/ViewFile.h"
#include "support/FolderContents.h"
#include "support/PictureFiles.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

// A view file that lacks its last row.
std::string nineRecords() {
    // This record takes 8 bytes: two quotes, four letters, CR and LF. The table below relies on
    // that when it cuts the record off with substr(8) to put another in its place.
    std::string text = "\"ACGT\"\r\n";
    // Eight empty records follow the first, which leaves the text one short of ten; the table adds
    // two more where it needs eleven.
    for (int record = 2; record <= 9; ++record)
        text += "\"\"\r\n";
    return text;
}

// The first bytes of a program file: 0x7F is a PC character, the 0x02 after "ELF" is not.
const std::string kProgramBytes("\x7F"
                                "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                16);
// A PNG image starts with a byte 26, which ends a text file: it reads as one short record.
const std::string kPngBytes("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR", 16);

// A FASTA record of ten lines and a BED file of ten lines.
const std::string kTenLineFasta =
    ">chr1 ten lines\nACGTACGTAC\nGTACGTNNNN\nacgtacgtac\nRYKMACGTAC\nACGTACGTAC\n"
    "ACGTACGTAC\nACGTACGTAC\nACGTACGTAC\nACGT\n";
// Ten lines match the record count of a view file, so the refusal has to come from the missing
// quotes and not from the count.
const std::string kTenLineBed =
    "chr1\t10\t11\tminor:s\nchr1\t20\t21\nchr1\t30\t31\nchr1\t40\t41\nchr1\t50\t51\n"
    "chr1\t60\t61\nchr1\t70\t71\nchr1\t80\t81\nchr1\t90\t91\nchr1\t99\t100\n";

// One run that must fail, with the exact status and error text it must give. The names are
// relative to the temporary folder the program runs in, apart from the device's absolute path, and
// the messages repeat them as given.
struct BadInputCase {
    const char* name;
    // The file given as the view file, made before the run unless missing.
    const char* view;
    // The test makes something for Folder, Bytes and Zeros; for Missing and Device it makes
    // nothing. The bytes field counts only for Bytes.
    enum { Missing, Folder, Bytes, Device, Zeros } kind;
    std::string bytes;
    const char* output;
    // 1 when a file cannot be read, accepted or written, 2 when the output's extension does not
    // tell its form.
    int status;
    // Compared as a whole, line end included, so an extra message fails the case as well.
    std::string err;
};

// A row with a bad view names an output that could be written, and a row with a bad output has a
// full, valid view, so each run has a single cause of failure.
const BadInputCase kBadInputs[] = {
    {"missing file", "missing.dpl", BadInputCase::Missing, "", "out.svg", 1,
     "duplora-export: cannot read the view file 'missing.dpl': File not found\n"},
    {"directory", "folder.dpl", BadInputCase::Folder, "", "out.svg", 1,
     "duplora-export: cannot read the view file 'folder.dpl': Path/File access error"
     ": it is a directory\n"},
    {"nine records", "nine.dpl", BadInputCase::Bytes, nineRecords(), "out.pdf", 1,
     "duplora-export: 'nine.dpl' is not a view file: it ends before its tenth record\n"},
    {"empty file", "empty.dpl", BadInputCase::Bytes, "", "out.svg", 1,
     "duplora-export: 'empty.dpl' is not a view file: it ends before its tenth record\n"},
    // Ten lines each, which the records' plain form would take.
    {"FASTA", "genome.fa", BadInputCase::Bytes, kTenLineFasta, "out.svg", 1,
     "duplora-export: 'genome.fa' is not a view file: it is not ten quoted records alone\n"},
    {"BED", "marks.bed", BadInputCase::Bytes, kTenLineBed, "out.png", 1,
     "duplora-export: 'marks.bed' is not a view file: it is not ten quoted records alone\n"},
    {"eleven records", "eleven.dpl", BadInputCase::Bytes, nineRecords() + "\"\"\r\n\"C\"\r\n",
     "out.svg", 1,
     "duplora-export: 'eleven.dpl' is not a view file: it is not ten quoted records alone\n"},
    {"quoted ten lines of a header and text", "quoted.dpl", BadInputCase::Bytes,
     "\">chr1 header\"\r\n" + nineRecords().substr(8) + "\"\"\r\n", "out.svg", 1,
     "duplora-export: 'quoted.dpl' is not a view file: its first record holds more than base "
     "letters\n"},
    {"program file", "program.dpl", BadInputCase::Bytes, kProgramBytes, "out.png", 1,
     "duplora-export: 'program.dpl' is not a view file: byte 0x02 at offset 4 is not text\n"},
    {"device", "/dev/zero", BadInputCase::Device, "", "out.svg", 1,
     "duplora-export: cannot read the view file '/dev/zero': Path/File access error: "
     "it is not a plain file\n"},
    // Bytes of code 0 are dropped, so five mebibytes of them would be read to the end.
    {"longer than any view file", "zeros.dpl", BadInputCase::Zeros, "", "out.svg", 1,
     "duplora-export: 'zeros.dpl' is not a view file: it is longer than 4194304 bytes\n"},
    // The sparse view file is 419 bytes long: the escape comes right after its tenth record.
    {"control byte after ten good records", "tail.dpl", BadInputCase::Bytes,
     export_views::sparseView() + "\x1B[2J", "out.hpg", 1,
     "duplora-export: 'tail.dpl' is not a view file: byte 0x1B at offset 419 is not text\n"},
    {"image file", "image.dpl", BadInputCase::Bytes, kPngBytes, "out.svg", 1,
     "duplora-export: 'image.dpl' is not a view file: it ends before its tenth record\n"},
    {"output in a missing directory", "view.dpl", BadInputCase::Bytes, export_views::fullView(),
     "nowhere/out.svg", 1,
     "duplora-export: cannot write 'nowhere/out.svg': Path not found\n"},
    {"output is a directory", "view.dpl", BadInputCase::Bytes, export_views::fullView(), "made.svg",
     1,
     "duplora-export: cannot write 'made.svg': Path/File access error: it is a "
     "directory\n"},
    {"unknown extension", "view.dpl", BadInputCase::Bytes, export_views::fullView(), "out.txt", 2,
     "duplora-export: cannot tell the form of 'out.txt' from its extension: use .svg, .pdf, .png "
     "or .hpg\n"},
    {"no extension", "view.dpl", BadInputCase::Bytes, export_views::fullView(), "out", 2,
     "duplora-export: cannot tell the form of 'out' from its extension: use .svg, .pdf, .png or "
     ".hpg\n"},
};

TEST(ExportProgram, BadInputSaysWhichFileAndWhyAndWritesNothing) {
    for (const auto& c : kBadInputs) {
        TempDir folder;
        if (c.kind == BadInputCase::Folder)
            fs::create_directory(folder.path() / c.view);
        if (c.kind == BadInputCase::Bytes)
            folder.write(c.view, c.bytes);
        // Growing an empty file fills it with bytes of code 0. Five mebibytes are 5242880 bytes,
        // past the limit of 4194304 that the message names.
        if (c.kind == BadInputCase::Zeros) {
            folder.write(c.view, "");
            fs::resize_file(folder.path() / c.view, 5 * 1024 * 1024);
        }
        // Only the row whose output is a directory uses this name; the directory must exist before
        // the run for the write to fail in that way.
        if (std::string(c.output) == "made.svg")
            fs::create_directory(folder.path() / c.output);
        // Taken after the setup, so the list holds the view file and any directory made above, and
        // a name that the run adds or removes shows as a difference.
        const std::vector<std::string> before = folderListing(folder.path().string());

        const ProcessResult result = runExport({c.view, c.output}, folder.path().string());

        // These checks do not stop the loop, so one failing row still lets the later ones run, and
        // the row's name tells which it was.
        EXPECT_EQ(c.status, result.status) << c.name;
        EXPECT_EQ(c.err, result.err) << c.name;
        EXPECT_EQ("", result.out) << c.name;
        EXPECT_EQ(before, folderListing(folder.path().string())) << c.name;
    }
}

// The figure replaces what an output name stands for without changing what it is: a link
// keeps pointing at its file, a file with other names is changed under all of them; a pipe
// is refused at once rather than waited on.
TEST(ExportProgram, OutputKeepsWhatItsNameIs) {
    TempDir folder;
    folder.write("view.dpl", export_views::fullView());
    fs::create_directory(folder.path() / "figures");
    folder.write("figures/real.hpg", "the old figure");
    // A relative link target is resolved from the folder that holds the link, so both links lead
    // into figures. The file later.hpg does not exist yet: the run has to create it through the
    // link.
    fs::create_symlink("figures/real.hpg", folder.path() / "link.hpg");
    fs::create_symlink("figures/later.hpg", folder.path() / "dangling.hpg");
    folder.write("shared.hpg", "the old figure");
    // One file now has two names, so a figure written through shared.hpg must also be read back
    // through figures/other.hpg.
    fs::create_hard_link(folder.path() / "shared.hpg", folder.path() / "figures/other.hpg");
    // The three runs draw the same view file, which is why their outputs can be compared byte for
    // byte below.
    for (const char* output : {"link.hpg", "dangling.hpg", "shared.hpg"}) {
        const ProcessResult result = runExport({"view.dpl", output}, folder.path().string());
        EXPECT_EQ(0, result.status) << output << ": " << result.err;
    }
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.hpg"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling.hpg"));
    const std::string figure = folder.read("figures/real.hpg");
    // With a start position of 0, rfind only tests whether the text begins with "IN;", which the
    // old figure's text did not.
    EXPECT_EQ(0u, figure.rfind("IN;", 0));
    EXPECT_EQ(figure, folder.read("figures/later.hpg"));
    EXPECT_EQ(figure, folder.read("figures/other.hpg"));
    // Writing a new file and renaming it over the old name would leave this count at 1 and the
    // other name with the old figure.
    EXPECT_EQ(2u, fs::hard_link_count(folder.path() / "shared.hpg"));

    // Opening a pipe for writing normally blocks until something reads from it. Nothing reads this
    // one, so a program that simply opened it would hang, and runExport, which waits for its end,
    // would hang with it.
    ASSERT_EQ(0, ::mkfifo(folder.file("pipe.hpg").c_str(), 0644));
    const ProcessResult piped = runExport({"view.dpl", "pipe.hpg"}, folder.path().string());
    EXPECT_EQ(1, piped.status);
    EXPECT_EQ("duplora-export: cannot write 'pipe.hpg': Path/File access error: it is "
              "not a plain file\n",
              piped.err);
}

TEST(ExportProgram, FailedRunLeavesTheOldOutputAsItWas) {
    TempDir folder;
    folder.write("figure.svg", "the old figure");
    folder.write("nine.dpl", nineRecords());
    const ProcessResult result = runExport({"nine.dpl", "figure.svg"}, folder.path().string());
    EXPECT_EQ(1, result.status);
    // The old text has 14 characters, so the cut at 40 hides no difference; it only keeps a
    // failure message short if a whole figure is there instead.
    EXPECT_EQ("the old figure", folder.read("figure.svg").substr(0, 40));
    EXPECT_EQ((std::vector<std::string>{"figure.svg", "nine.dpl"}),
              folderListing(folder.path().string()));
}

TEST(ExportProgram, SucceedsSilentlyAndReplacesTheOutput) {
    TempDir folder;
    folder.write("view.dpl", export_views::sparseView());
    folder.write("figure.hpg", "the old plot");
    const ProcessResult result = runExport({"view.dpl", "figure.hpg"}, folder.path().string());
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
    // The expected start is 43 bytes long: 40 up to the end of the file name, then the character 3
    // that ends an HP-GL label, then CR and LF. The name given as view.dpl appears in capitals.
    EXPECT_EQ("IN;SP1;PA0,0;LBDUPLORA: of file VIEW.DPL\x03\r\n",
              folder.read("figure.hpg").substr(0, 43));
    EXPECT_EQ((std::vector<std::string>{"figure.hpg", "view.dpl"}),
              folderListing(folder.path().string()));
}

// The screen view of a view file as the program draws it after loading the file.
Picture screenViewOf(const std::string& viewFile) {
    ViewInfo view;
    ViewRecordReader reader(viewFile);
    storeViewRecords(readViewRecords(reader), view);
    // The reverse strand is worked out from the forward one, so this has to come after the records
    // are stored and before the view is drawn.
    view.reverseStrand = complementStrand(view.forwardStrand);
    Picture picture;
    drawScreenView(picture, view);
    return picture;
}

// One PNG export and the two colours its pixels may have.
struct PngCase {
    const char* name;
    // A function rather than a text: the test calls it once for the file it writes and once for
    // the picture it compares with.
    std::string (*view)();
    bool screenColours;
    // Expected where the picture's pixel is white; the ground colour is expected for every other
    // pixel value. Without screen colours, white on the screen therefore becomes black on the
    // page.
    std::uint32_t ink;
    std::uint32_t ground;
};

const PngCase kPngCases[] = {
    {"full", export_views::fullView, false, 0x000000, 0xFFFFFF},
    {"sparse", export_views::sparseView, false, 0x000000, 0xFFFFFF},
    {"full in screen colours", export_views::fullView, true, 0xFFFFFF, 0x000000},
};

// Column x of the PNG shows picture column x / 2, row y picture row y * 350 / 960.
TEST(ExportProgram, PngHoldsTheScreenViewsPixels) {
    for (const auto& c : kPngCases) {
        TempDir folder;
        folder.write("view.dpl", c.view());
        std::vector<std::string> arguments{"view.dpl", "view.png", "--screen"};
        if (c.screenColours)
            arguments.push_back("--screen-colours");
        const ProcessResult result = runExport(arguments, folder.path().string());
        ASSERT_EQ(0, result.status) << c.name << ": " << result.err;

        const Picture picture = screenViewOf(c.view());
        writePicturePng(picture.image(), std::string("ExportProgram.Png.") + c.name);
        const RgbPixels png = decodePng(folder.read("view.png"));
        // The size must be right before the loop: its scaling fits 1280 by 960 only, and a larger
        // image would lead to pixels outside the picture.
        ASSERT_EQ(1280, png.width) << c.name;
        ASSERT_EQ(960, png.height) << c.name;
        // Differences are counted and reported once, since a check for each of the 1228800 pixels
        // could flood the output.
        long differing = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                // Whole-number division picks the source pixel: the last one, x 1279 and y 959,
                // gives column 639 and row 335650 / 960 = 349.
                const std::uint8_t colour = picture.pixel(x / 2, y * 350 / 960);
                const std::uint32_t expected = colour == Picture::kWhite ? c.ink : c.ground;
                differing += png.at(x, y) == expected ? 0 : 1;
            }
        EXPECT_EQ(0, differing) << c.name;
    }
}

// Picture rows are repeated two or three times: rows 0 to 2 of the PNG show row 0, row 959
// shows row 349, and the top helix line (picture row 100) fills PNG rows 275 to 277.
TEST(ExportProgram, PngRepeatsRowsByWholePixels) {
    TempDir folder;
    folder.write("view.dpl", export_views::sparseView());
    ASSERT_EQ(0, runExport({"view.dpl", "view.png", "--screen"}, folder.path().string()).status);
    const RgbPixels png = decodePng(folder.read("view.png"));
    // Row 274 gives 274 * 350 / 960 = 99 and row 278 gives 101, the picture rows just above and
    // below the line, so both must be blank at this column.
    for (int y : {274, 278})
        EXPECT_EQ(0xFFFFFFu, png.at(640, y)) << y;
    for (int y : {275, 276, 277})
        EXPECT_EQ(0x000000u, png.at(640, y)) << y;
}

TEST(ExportProgram, HelpAndVersion) {
    TempDir folder;
    const ProcessResult help = runExport({"--help"}, folder.path().string());
    EXPECT_EQ(0, help.status);
    // Position 0 means that the help starts with this usage line; the text after it is left open.
    EXPECT_EQ(0u, help.out.find("Usage: duplora-export VIEW.DPL OUTPUT"));
    EXPECT_EQ("", help.err);
    const ProcessResult version = runExport({"--version"}, folder.path().string());
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("duplora-export 1.0\n", version.out);
    // A mistyped option is an error of usage: status 2, nothing on standard output, and the
    // nearest known option suggested on standard error.
    const ProcessResult wrong = runExport({"--colours"}, folder.path().string());
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("", wrong.out);
    EXPECT_EQ("duplora-export: unknown option '--colours'; did you mean '--colour'?\n"
              "Try 'duplora-export --help' for more information.\n",
              wrong.err);
}

}  // namespace
}  // namespace duplora
