#include <gtest/gtest.h>
#include <QCoreApplication>

#include "support/private_home.h"

// The link runs on Qt's event loop, so the tests need an application object.
int main(int argc, char** argv) {
    tavrix::test::PrivateHome home;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
