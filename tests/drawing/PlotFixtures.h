#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/ViewInfo.h"
#include "support/TempDir.h"

namespace duplora::plot_fixtures {

// demo.seq, no comment, ACGT over TGCA, and a closed circle on the forward backbone under
// base 1.
inline ViewInfo demoView() {
    ViewInfo view;
    view.sourceFileName = "demo.seq";
    view.forwardStrand = "ACGT";
    view.reverseStrand = "TGCA";
    view.modificationRow(2) = "C" + std::string(79, ' ');
    return view;
}

// The plot of demoView, line by line, without line ends.
constexpr std::string_view kDemoLines[] = {
    "IN;SP1;PA0,0;LBDUPLORA: of file DEMO.SEQ\x03",
    "SC0,639,0,349;SI.2083,.45;PA0,325;LB\x03",
    "pa0,297.5;LBACGT\x03",
    "PA0,280;LBTGCA\x03",
    "PA0,249;VS12;PD639,249;PU639,74;PD0,74;PU;",
    "PA 4 ,249;PD 87.2 74;PU;",
    "PA-28 ,249;PD 55.2 74;PU;",
    "PA 87.2 ,249;PD 170.4 74;PU;",
    "PA 55.2 ,249;PD 138.4 74;PU;",
    "PA 170.4 ,249;PD 253.6 74;PU;",
    "PA 138.4 ,249;PD 221.6 74;PU;",
    "PA 253.6 ,249;PD 336.8 74;PU;",
    "PA 221.6 ,249;PD 304.8 74;PU;",
    "PA 336.8 ,249;PD 420 74;PU;",
    "PA 304.8 ,249;PD 388 74;PU;",
    "PA 420 ,249;PD 503.2 74;PU;",
    "PA 388 ,249;PD 471.2 74;PU;",
    "PA 503.2 ,249;PD 586.4 74;PU;",
    "PA 471.2 ,249;PD 554.4 74;PU;",
    "PA 586.4 ,249;PD 669.6 74;PU;",
    "PA 554.4 ,249;PD 637.6 74;PU;",
    "PA 669.6 ,249;PD 752.8 74;PU;",
    "PA 637.6 ,249;PD 720.8 74;PU;",
    "VS;",
    "PA 4 , 249 ;",
    "SC;CI55;WG55,0,360;SC0,639,0,349;",
    "SP0;",
};

// The first lines up to and with "VS;": what a plot abandoned before row 1 leaves.
constexpr std::size_t kDemoFigureLineCount = 24;

// Lines joined, each followed by lineEnd.
inline std::string joinedLines(const std::string_view* first, const std::string_view* last,
                               std::string_view lineEnd) {
    std::string text;
    for (; first != last; ++first) {
        text += *first;
        text += lineEnd;
    }
    return text;
}

inline std::string demoPlot(std::string_view lineEnd) {
    return joinedLines(std::begin(kDemoLines), std::end(kDemoLines), lineEnd);
}

// A fresh directory for one test, made the working directory while the test runs, so that
// relative names (the default DEMO.HPG) land in it.
class TemporaryDirectory {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempDir folder_;
    WorkingDirectory inside_{folder_.path()};
};

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace duplora::plot_fixtures
