#include "program/ProgramConstants.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

TEST(ProgramConstants, MainWindowCaptionIsProductAndVersion) {
    EXPECT_EQ(std::string(zorvanta::ProductName) + " v" + zorvanta::VersionText,
              "Zorvanta v" PROJECT_VERSION_TEXT);
    EXPECT_TRUE(std::regex_match(zorvanta::VersionText, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << zorvanta::VersionText;
}
