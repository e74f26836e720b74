#pragma once

// The whole program in a throw-away data folder, with scripted prompts, no serial port listed
// and a USB board that is never plugged unless the test plugs one.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "files/measurement_files.h"
#include "files/recording_opener.h"
#include "shell/application.h"
#include "support/fake_hid_board.h"
#include "support/program_waits.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix::test {

class NoSerialPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

// The files of the sets stopped so far have been written (and their failures shown), and a
// file being opened is in: both run on while the program's event loop turns.
inline bool Settled(Application& app) {
    return SettleControl(app, 60000);
}

class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")).clear();
        options.dataDir = data.path();
        options.splash = false;
    }

    std::unique_ptr<Application> Start(std::unique_ptr<FakeHidBoard> hid = {}) {
        Application::Seams seams;
        seams.prompts = &prompts;
        seams.ports = &ports;
        seams.hidBackend = hid ? std::move(hid) : std::make_unique<FakeHidBoard>();
        auto app = std::make_unique<Application>(options, std::move(seams));
        app->Main();
        EXPECT_TRUE(RunStartUp(*app));
        return app;
    }

    QTemporaryDir data;
    ProgramOptions options;
    ScriptedPrompts prompts;
    NoSerialPorts ports;
};

}  // namespace tavrix::test
