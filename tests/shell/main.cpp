#include <gtest/gtest.h>
#include <QApplication>

// Windows need a GUI application; the tests run it on the offscreen platform, also when
// ctest lists them at build time.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
