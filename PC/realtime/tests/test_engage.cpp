#include <gtest/gtest.h>

#include "PC/realtime/engagers.h"

TEST(EngageBuild, Links) { EXPECT_EQ(GetEngager(), nullptr); }
