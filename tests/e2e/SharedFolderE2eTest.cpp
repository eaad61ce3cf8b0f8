#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PtyProgram.h"
#include "ReachOptionsMenu.h"
#include "export/ExportProcess.h"
#include "support/ScratchUsers.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSequence = "Shared folder sequence\r\n"
                                  "  demo.seq  Length: 20  Check: 1  ..\r\n"
                                  "       1  acgtacgtac gtacgtacgt\r\n";

constexpr const char* kNotes = "the user's notes\n";
constexpr const char* kRefusal = "is another user's symbolic link in a shared folder";

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sticky folder open to all ("shared", root's, as /tmp) holding a sequence and a view
// anyone may read, beside the user's own folder ("home") with notes only the user may read.
class SharedFolder : public testing::Test {
protected:
    void SetUp() override {
        if (!users_.ready())
            GTEST_SKIP() << users_.reason();
        ::chmod(folder_.path().c_str(), 0755);
        fs::create_directory(shared());
        ::chmod(shared().c_str(), 01777);
        fs::create_directory(home());
        ::chmod(home().c_str(), 0700);
        std::ofstream(home() / "notes.txt", std::ios::binary) << kNotes;
        ::chmod((home() / "notes.txt").c_str(), 0600);
        for (const fs::path& path : {home(), home() / "notes.txt"})
            ::chown(path.c_str(), users_.user().uid, users_.user().gid);
        std::ofstream(shared() / "demo.seq", std::ios::binary) << kSequence;
        ::chmod((shared() / "demo.seq").c_str(), 0644);
    }

    fs::path shared() const { return folder_.path() / "shared"; }
    fs::path home() const { return folder_.path() / "home"; }

    // A symbolic link in the shared folder, of the given user's.
    void link(const fs::path& target, const std::string& name, const ScratchUser& owner) {
        const fs::path path = shared() / name;
        ASSERT_EQ(0, ::symlink(target.c_str(), path.c_str())) << name;
        ASSERT_EQ(0, ::lchown(path.c_str(), owner.uid, owner.gid)) << name;
    }

    // A file in the shared folder, of the given user's.
    void plant(const std::string& name, const std::string& bytes, mode_t mode,
               const ScratchUser& owner) {
        const fs::path path = shared() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), mode);
        ::chown(path.c_str(), owner.uid, owner.gid);
    }

    // The command that runs a program as the user, with the user's ids alone.
    std::vector<std::string> asUser(const std::string& program) const {
        return {"/usr/bin/setpriv", "--reuid=" + std::to_string(users_.user().uid),
                "--regid=" + std::to_string(users_.user().gid), "--clear-groups", program};
    }

    ProcessResult runAsUser(const std::string& program, std::vector<std::string> arguments) {
        std::vector<std::string> command = asUser(program);
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProcess(command.front(),
                          std::vector<std::string>(command.begin() + 1, command.end()),
                          shared().string());
    }

    // duplora run as the user in the shared folder, at the Options Menu with demo.seq.
    testing::AssertionResult startAtTheMenu(std::optional<PtyProgram>& program) {
        ProgramOptions options;
        options.arguments = asUser(DUPLORA_PROGRAM);
        options.workingDirectory = shared().string();
        program.emplace(options);
        return reachOptionsMenu(*program, "demo.seq");
    }

    void expectNotesUntouched(const std::string& what) {
        EXPECT_EQ(kNotes, fileBytes(home() / "notes.txt")) << what;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ((std::vector<std::string>{"notes.txt"}), names) << what;
    }

    ScratchUsers users_;
    TempDir folder_;
};

// Another user's link in the shared folder, pointing at the user's notes, is refused by
// both tools with a message; the notes stay as they were. The user's own link is followed.
TEST_F(SharedFolder, ToolsRefuseAnotherUsersLink) {
    link(home() / "notes.txt", "view.dpl", users_.other());
    link(home() / "notes.txt", "figure.svg", users_.other());
    const ProcessResult built = runAsUser(DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "view.dpl"});
    EXPECT_EQ(1, built.status) << built.err;
    EXPECT_NE(std::string::npos, built.err.find(kRefusal)) << built.err;
    expectNotesUntouched("duplora-build -o");

    ASSERT_EQ(
        0, runProcess(DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "readable.dpl"}, shared().string())
               .status);
    ::chmod((shared() / "readable.dpl").c_str(), 0644);
    const ProcessResult exported =
        runAsUser(DUPLORA_EXPORT_PROGRAM, {"readable.dpl", "figure.svg"});
    EXPECT_EQ(1, exported.status) << exported.err;
    EXPECT_NE(std::string::npos, exported.err.find(kRefusal)) << exported.err;
    expectNotesUntouched("duplora-export");

    link(home() / "mine.dpl", "mine.dpl", users_.user());
    const ProcessResult own = runAsUser(DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "mine.dpl"});
    EXPECT_EQ(0, own.status) << own.err;
    EXPECT_EQ(0u, fileBytes(home() / "mine.dpl").find("\"ACGTACGTACGTACGTACGT\"\r\n"));
    EXPECT_TRUE(fs::is_symlink(shared() / "mine.dpl"));
}

// Another user's link to the user's folder, as a folder of the path, is refused wherever the
// tools write through it: a view, the views folder, the figures folder, a book, the export's
// folder. Nothing is made in the user's folder; the user's own link to it is followed.
TEST_F(SharedFolder, ToolsRefuseAnotherUsersLinkToAFolder) {
    link(home(), "views", users_.other());
    std::ofstream(shared() / "genome.fa", std::ios::binary) << ">chrA\n"
                                                            << std::string(100, 'A') << "\n";
    std::ofstream(shared() / "windows.bed", std::ios::binary) << "chrA\t0\t10\n";
    for (const char* name : {"genome.fa", "windows.bed"})
        ::chmod((shared() / name).c_str(), 0644);
    ASSERT_EQ(
        0, runProcess(DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "readable.dpl"}, shared().string())
               .status);
    ::chmod((shared() / "readable.dpl").c_str(), 0644);
    const struct {
        const char* what;
        const char* program;
        std::vector<std::string> arguments;
    } runs[] = {
        {"a view", DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "views/view.dpl"}},
        {"the views folder",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--regions", "windows.bed", "-o", "views/"}},
        {"a folder made in the views folder",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--regions", "windows.bed", "-o", "views/new/"}},
        {"the figures folder",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--regions", "windows.bed", "-o", "out1/", "--figure", "views/"}},
        {"a book",
         DUPLORA_BUILD_PROGRAM,
         {"genome.fa", "--regions", "windows.bed", "-o", "out2/", "--figure", "views/book.pdf"}},
        {"the export's folder", DUPLORA_EXPORT_PROGRAM, {"readable.dpl", "-o", "views/"}},
        {"the export's book",
         DUPLORA_EXPORT_PROGRAM,
         {"readable.dpl", "readable.dpl", "views/book.pdf"}},
    };
    for (const auto& run : runs) {
        const ProcessResult result = runAsUser(run.program, run.arguments);
        EXPECT_EQ(1, result.status) << run.what << ": " << result.err;
        EXPECT_NE(std::string::npos, result.err.find("'views' " + std::string(kRefusal)))
            << run.what << ": " << result.err;
        expectNotesUntouched(run.what);
    }

    ASSERT_EQ(0, ::unlink((shared() / "views").c_str()));
    link(home(), "views", users_.user());
    const ProcessResult own =
        runAsUser(DUPLORA_BUILD_PROGRAM, {"demo.seq", "-o", "views/mine.dpl"});
    EXPECT_EQ(0, own.status) << own.err;
    EXPECT_TRUE(fs::is_regular_file(home() / "mine.dpl"));
}

// duplora-build keeps the view it replaces as NAME~, as the save does, and leaves another
// user's NAME~ as it was, saying so, for one window and for many.
TEST_F(SharedFolder, BuildLeavesAnotherUsersBackupUntouched) {
    std::ofstream(shared() / "genome.fa", std::ios::binary) << ">chrA\n"
                                                            << std::string(100, 'A') << "\n";
    std::ofstream(shared() / "windows.bed", std::ios::binary) << "chrA\t0\t10\tfirst\n";
    for (const char* name : {"genome.fa", "windows.bed"})
        ::chmod((shared() / name).c_str(), 0644);
    fs::create_directory(shared() / "views");
    ::chmod((shared() / "views").c_str(), 01777);
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        const char* view;
    } runs[] = {
        {"one window", {"demo.seq", "-o", "mine.dpl"}, "mine.dpl"},
        {"many windows",
         {"genome.fa", "--regions", "windows.bed", "-o", "views/"},
         "views/first.DPL"},
    };
    for (const auto& run : runs) {
        plant(run.view, "the user's older view", 0600, users_.user());
        plant(std::string(run.view) + "~", "", 0666, users_.other());
        const ProcessResult built = runAsUser(DUPLORA_BUILD_PROGRAM, run.arguments);
        EXPECT_EQ(0, built.status) << run.what << ": " << built.err;
        EXPECT_NE(std::string::npos,
                  built.err.find(std::string(run.view) +
                                 "~' belongs to another user: no backup was made"))
            << run.what << ": " << built.err;
        EXPECT_EQ("", fileBytes(shared() / (std::string(run.view) + "~"))) << run.what;
        EXPECT_EQ(0u, fileBytes(shared() / run.view).find("\"")) << run.what;
    }
}

// The save refuses the link to a folder on the screen, as it refuses a link to a file.
TEST_F(SharedFolder, SaveRefusesAnotherUsersLinkToAFolder) {
    link(home(), "views", users_.other());
    std::optional<PtyProgram> program;
    ASSERT_TRUE(startAtTheMenu(program)) << program->screenDump();
    program->type("4\rviews/DEMO.DPL\r");
    ASSERT_TRUE(
        program->waitFor(" views is another user's link in a shared folder: it is not followed."))
        << program->screenDump();
    program->type("x");
    ASSERT_TRUE(program->waitForRow(16, "Choose action:"));
    program->type("5\r");
    ASSERT_TRUE(program->waitForExit().has_value());
    expectNotesUntouched("the save");
}

// The save and the plot file refuse it too, with the reason on the screen, and the program
// goes back to the Options Menu.
TEST_F(SharedFolder, SaveAndPlotFileRefuseAnotherUsersLink) {
    link(home() / "notes.txt", "DEMO.DPL", users_.other());
    link(home() / "notes.txt", "DEMO.HPG", users_.other());
    std::optional<PtyProgram> program;
    ASSERT_TRUE(startAtTheMenu(program)) << program->screenDump();
    const struct {
        const char* what;
        const char* keys;
        const char* name;
    } actions[] = {{"the save", "4\r\r", "DEMO.DPL"}, {"the plot file", "2\rF\r", "DEMO.HPG"}};
    for (const auto& action : actions) {
        program->type(action.keys);
        ASSERT_TRUE(
            program->waitFor(std::string(action.name) +
                             " is another user's link in a shared folder: it is not followed."))
            << action.what << "\n"
            << program->screenDump();
        ASSERT_TRUE(program->waitFor("Press any key to return to the Options Menu."))
            << action.what;
        program->type("x");
        ASSERT_TRUE(program->waitForRow(16, "Choose action:")) << action.what;
        expectNotesUntouched(action.what);
        EXPECT_TRUE(fs::is_symlink(shared() / action.name)) << action.what;
    }
    program->type("5\r");
    ASSERT_TRUE(program->waitForExit().has_value());
}

// The old view is not given to another user's NAME~, which stays as it was; the save says
// that it made no backup.
TEST_F(SharedFolder, SaveLeavesAnotherUsersBackupUntouched) {
    plant("DEMO.DPL", "the user's older view", 0600, users_.user());
    plant("DEMO.DPL~", "", 0666, users_.other());
    struct stat before {};
    ASSERT_EQ(0, ::stat((shared() / "DEMO.DPL~").c_str(), &before));
    std::optional<PtyProgram> program;
    ASSERT_TRUE(startAtTheMenu(program)) << program->screenDump();
    program->type("4\r\r");
    ASSERT_TRUE(program->waitFor(" The file, DEMO.DPL, has been saved.")) << program->screenDump();
    EXPECT_TRUE(program->waitFor(" DEMO.DPL~ belongs to another user: no backup was made."));
    program->type("x");
    ASSERT_TRUE(program->waitForRow(16, "Choose action:"));
    program->type("5\r");
    ASSERT_TRUE(program->waitForExit().has_value());

    EXPECT_EQ(0u, fileBytes(shared() / "DEMO.DPL").find("\"ACGTACGTACGTACGTACGT\"\r\n"));
    struct stat after {};
    ASSERT_EQ(0, ::stat((shared() / "DEMO.DPL~").c_str(), &after));
    EXPECT_EQ(0, after.st_size);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(users_.other().uid, after.st_uid);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace duplora
