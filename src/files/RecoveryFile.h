#pragma once
#include <string>
#include <string_view>

namespace duplora {

struct ViewInfo;

// Whether the view holds changes no view file keeps: the start has made a view and its view
// file bytes differ from those the start or the last save recorded.
bool hasUnsavedChanges(const ViewInfo& view);

// Writes the view as a view file of a name that was free, DUPLORA-recovered-N.DPL with the
// smallest N from 1, in the folder given by its prefix ("" for the current folder, else
// ending in "/"). Nothing existing is replaced. Gives the name written; raises the numbered
// errors of a failed write, leaving no partial file.
std::string writeRecoveryFile(const ViewInfo& view, const std::string& folderPrefix = "");

// For a program ending otherwise than by its Quit (Ctrl+C, a hang-up, SIGTERM, an
// unrecoverable error): keeps unsaved changes in a recovery file in the current folder, or
// in home when the current folder takes none, and gives the line to say on standard error
// once the terminal is restored; empty when there was nothing to keep.
std::string keepUnsavedView(const ViewInfo& view, const std::string& home);

// The view kept ready for a crash (a fault, an abort), whose signal handler can neither
// allocate nor format: the program's one copy of the view's bytes, taken while the program
// runs and written by keepViewOnCrash.

// Where a crash's recovery file goes when the current folder takes none ("" for nowhere).
void prepareCrashRecovery(const std::string& home);
// Takes the view's bytes as they are now when it holds unsaved changes, else nothing. Not
// from a signal handler.
void updateCrashRecovery(const ViewInfo& view);
// Forgets the bytes taken: the view has been kept otherwise.
void clearCrashRecovery();
// From a signal handler, with only calls that are safe there (open with O_EXCL, write,
// fsync, close): writes the bytes taken as a new DUPLORA-recovered-N.DPL in the current
// folder, else in home, and gives the line to say on standard error; empty when there was
// nothing to keep. Later calls keep nothing more.
std::string_view keepViewOnCrash();

}  // namespace duplora
