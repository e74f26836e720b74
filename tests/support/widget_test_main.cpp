// The main of every widget test program: windows need a QApplication, and without a display
// (test discovery at build time included) they run on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>

#include "private_home.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tavrix::test::PrivateHome home;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
