// The tests run the readers in their own process, as the programs do: htslib stays quiet.
#include <gtest/gtest.h>

#include "sequences/Htslib.h"

namespace {

class QuietHtslib : public ::testing::Environment {
public:
    void SetUp() override { duplora::quietHtslibLog(); }
};

const ::testing::Environment* const kQuietHtslib =
    ::testing::AddGlobalTestEnvironment(new QuietHtslib);

}  // namespace
