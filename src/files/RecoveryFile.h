#pragma once
#include <string>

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

}  // namespace duplora
