#include "plots/PlotPage.h"

#include <gtest/gtest.h>

namespace duplora {
namespace {

struct UserPointCase {
    PlotPoint user;
    PagePoint page;
};

// The user area spans 250 by 180 mm from P1, whose lower left lies 18.5 mm from the sheet's
// left edge and 16.35 mm above its foot: the pen's reach (272.5 by 191.25 mm) is centred
// on the 297 by 210 mm sheet, and P1 is 6.25 mm right of and 6.975 mm above its corner.
constexpr UserPointCase kUserPoints[] = {
    {{0.0f, 0.0f}, {18.5, 193.65}},
    {{639.0f, 349.0f}, {268.5, 13.65}},
    {{320.0f, 174.5f}, {143.69561815336462, 103.65}},
    {{-28.0f, 249.0f}, {7.545383411580595, 65.22593123209168}},
};

TEST(PageOfUser, MapsTheUserScalingOntoP1AndP2OnTheSheet) {
    for (const auto& c : kUserPoints) {
        const PagePoint page = pageOfUser(c.user);
        EXPECT_NEAR(c.page.x, page.x, 1e-9) << c.user.x << "," << c.user.y;
        EXPECT_NEAR(c.page.y, page.y, 1e-9) << c.user.x << "," << c.user.y;
    }
}

TEST(PageOfPlotter, PutsThePenReachInTheMiddleOfTheSheet) {
    const PagePoint origin = pageOfPlotter({0.0, 0.0});
    EXPECT_DOUBLE_EQ(12.25, origin.x);
    EXPECT_DOUBLE_EQ(200.625, origin.y);
    const PagePoint far = pageOfPlotter(kPenReach);
    EXPECT_DOUBLE_EQ(284.75, far.x);
    EXPECT_DOUBLE_EQ(9.375, far.y);
}

TEST(PageMoveOfUser, GoesDownTheSheetForAMoveUp) {
    const PagePoint move = pageMoveOfUser({6, 6});
    EXPECT_NEAR(2.3474178403755865, move.x, 1e-12);
    EXPECT_NEAR(-3.0945558739255015, move.y, 1e-12);
}

struct SizeCase {
    PlotStepKind label;
    double widthMm;
    double heightMm;
};

constexpr SizeCase kSizes[] = {
    {PlotStepKind::SourceLabel, 1.875, 2.7},
    {PlotStepKind::CommentLabel, 2.083, 4.5},
    {PlotStepKind::ForwardStrandLabel, 2.083, 4.5},
    {PlotStepKind::ReverseStrandLabel, 2.083, 4.5},
};

TEST(LabelCharacterSize, FirstLabelKeepsThePlottersDefault) {
    for (const auto& c : kSizes) {
        const CharacterSize size = labelCharacterSize(c.label);
        EXPECT_NEAR(c.widthMm, size.widthMm, 1e-6) << static_cast<int>(c.label);
        EXPECT_NEAR(c.heightMm, size.heightMm, 1e-6) << static_cast<int>(c.label);
    }
}

}  // namespace
}  // namespace duplora
