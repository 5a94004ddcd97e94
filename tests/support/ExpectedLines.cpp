/*
 * Compares a run's lines with the expected ones using gtest, where a trailing '*' makes an
 * expected line a prefix.
 */
#include "support/ExpectedLines.h"

#include <gtest/gtest.h>

void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    // On a size mismatch, ASSERT leaves the function, so the loop never indexes past actual.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& want = expected[i];
        if (want.ends_with("*")) {
            EXPECT_TRUE(actual[i].starts_with(want.substr(0, want.size() - 1))) << "line " << i << ": " << actual[i];
        } else {
            EXPECT_EQ(actual[i], want) << "line " << i;
        }
    }
}
