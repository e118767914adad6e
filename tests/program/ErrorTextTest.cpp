/*
 * Checks when a message gets a closing full stop: only when its last byte sorts after '.'. So
 * letters, digits, '/', ':' and the bytes of a multi-byte character get one, while '!', ')', '-',
 * a space, '.' and an empty message don't.
 */
#include "program/ErrorText.h"

#include <gtest/gtest.h>
#include <string>

TEST(ErrorText, FullStopAddedOnlyAfterCharactersSortingAfterIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Brak pliku", "Brak pliku."},
        {"Błąd 42", "Błąd 42."},
        {"Koniec.", "Koniec."},
        {"Uwaga!", "Uwaga!"},
        {"(nic)", "(nic)"},
        {"x ", "x "},
        {"a-", "a-"},          // '-' sorts just before '.'
        {"a/", "a/."},         // '/' sorts just after '.'
        {"Zażółć", "Zażółć."}, // ends in a multi-byte character
        {"plik.jpg:", "plik.jpg:."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zorvanta::WithClosingFullStop(c.message), c.shown) << '"' << c.message << '"';
}
