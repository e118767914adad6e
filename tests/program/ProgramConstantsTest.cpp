/*
 * Checks that the product name, " v" and the version text form the caption.
 */
#include "program/ProgramConstants.h"

#include <gtest/gtest.h>
#include <string>

TEST(ProgramConstants, MainWindowCaptionIsProductAndVersion) {
    EXPECT_EQ(std::string(zorvanta::ProductName) + " v" + zorvanta::VersionText, "Zorvanta v1.0.9");
}
