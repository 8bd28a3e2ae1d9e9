/*
 * Checks two fields of Settings before anything is loaded into it.
 */
#include <gtest/gtest.h>
#include "settings/settings.h"

TEST(Smoke, SettingsStartAtTheirInitialValues) {
    EXPECT_EQ(380, Settings.Screen_w);
    EXPECT_STREQ("Arial", Settings.FontName);
}
