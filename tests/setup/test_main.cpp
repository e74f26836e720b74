#include <gtest/gtest.h>
#include <QApplication>

// The set-up dialog is a widget: the tests need a GUI application. They run offscreen unless
// told otherwise, also when ctest lists them at build time.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
