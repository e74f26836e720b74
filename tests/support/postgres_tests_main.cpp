// The main of the test programs that need PostgreSQL (the training log's, the club board's): an
// application object for the log's thread, the history window and the pages' browser, a
// throw-away home, and one PostgreSQL server, started by the first test that needs it, for every
// test of the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "support/postgres_server.h"
#include "support/private_home.h"

namespace tavrix::test {

namespace {
std::unique_ptr<PostgresServer> server;
}

PostgresServer& Server() {
    if (!server) {
        server = std::make_unique<PostgresServer>();
        if (!server->Ok())
            ADD_FAILURE() << "The tests' PostgreSQL server did not start: "
                          << server->Diagnostics().toStdString();
    }
    return *server;
}

}  // namespace tavrix::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tavrix::test::PrivateHome home;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tavrix::test::server.reset();
    return result;
}
