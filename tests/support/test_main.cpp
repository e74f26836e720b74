// The main of the test programs without windows.

#include <gtest/gtest.h>

#include "private_home.h"

int main(int argc, char** argv) {
    tavrix::test::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
