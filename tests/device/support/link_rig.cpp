#include "support/link_rig.h"

namespace tavrix::test {

namespace {
LinkState SerialLinkState() {
    LinkState link;
    link.SerialLink = true;
    return link;
}
TestParameters SquatTest() {
    TestParameters test;
    test.AthleteName = "Test";
    test.Vmax = 1000;
    test.UpperLimitPct = 80;
    test.LowerLimitPct = 40;
    test.MinShiftMm = 100;
    return test;
}
}  // namespace

LinkRig::LinkRig()
    : link(SerialLinkState()),
      test(SquatTest()),
      settings(settingsDir.filePath(QStringLiteral("Tavrix.ini")), QSettings::IniFormat),
      store(settings, prompts),
      port(io),
      commands(port, state, link, status, clock),
      analysis(state, test, views, locale),
      processor(state, link, analysis),
      receiver(port, state, link, processor, views, views, locale),
      discovery(port, commands, link, status, store, ports, prompts),
      control(state, link, port, commands, prompts, views, views) {
    control.SetBoardIdentification(&discovery, &status);
}

bool LinkRig::OpenOn(const QString& path) {
    port.Close();
    return port.SetPortName(path) && port.Open_comm();
}

}  // namespace tavrix::test
