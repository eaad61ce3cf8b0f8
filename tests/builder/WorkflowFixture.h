#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "export/ExportProcess.h"

namespace duplora {

// A study in a folder as a user lays it out: a FASTA of one record, a BED of marks, a
// bedMethyl of one call and a BED of five windows, named, with a comment line, some columns
// apart by spaces, as duplora-build reads them.
void writeWorkflowStudy(const std::filesystem::path& folder);

// The config.yaml of the study, chunks of two windows into OUTDIR, with more lines after.
std::string workflowConfig(const std::string& outdir, const std::string& moreLines = "");

// Runs snakemake on the workflow's Snakefile in the folder with the environment's variables
// ("NAME=VALUE", PATH among them when given) and the further arguments.
ProcessResult runWorkflow(const std::filesystem::path& folder,
                          const std::vector<std::string>& environment,
                          const std::vector<std::string>& arguments);

// The outline of a PDF book as pdftohtml -xml gives it, and the text of each page.
std::string bookOutline(const std::filesystem::path& book);
std::vector<std::string> bookPages(const std::filesystem::path& book);

}  // namespace duplora
