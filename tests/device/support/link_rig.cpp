/*
 * Builds the rig from a serial link state, a squat test with fixed limits and a settings file
 * inside a temporary directory. It hands the same shared members to each link and control object.
 * LeaveAnEarlierSet feeds the session one block and three repetition records. OpenOn reopens the
 * port on a new path.
 */
#include "support/link_rig.h"

namespace tavrix::test {

namespace {
LinkState SerialLinkState() {
    LinkState link;
    link.Kind = LinkKind::Serial;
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

// Members are built in their declaration order, so settingsDir exists before settings takes a file
// path from it, and every object exists before the one given it.
LinkRig::LinkRig()
    : link(SerialLinkState()),
      test(SquatTest()),
      session(link, test, locale, views),
      settings(settingsDir.filePath(QStringLiteral("Tavrix.ini")), QSettings::IniFormat),
      store(settings, prompts),
      port(io),
      commands(port, session, link, status, clock),
      reception(session, views, views, locale),
      receiver(port, session, reception),
      discovery(port, commands, link, status, store, ports, prompts),
      control(session, link, port, commands, prompts, views, views) {
    // Control receives discovery and status by pointer once both exist.
    control.SetBoardIdentification(&discovery, &status);
}

void LinkRig::LeaveAnEarlierSet() {
    // Recording is forced on only while the block is taken, then put back to what it was.
    const bool recording = session.Recording();
    session.SetRecording(true);
    SampleBlock one;
    one.LastIndex = 0;
    one.Positions[0] = 1;
    one.Periods[0] = 2;
    session.TakeBlock(one, 0, false);
    session.SetRecording(recording);
    session.LoadRepetitions(std::vector<RepetitionRecord>(3));
}

bool LinkRig::OpenOn(const QString& path) {
    // The port is closed before renaming; if the rename fails, && skips the open and false is
    // returned.
    port.Close();
    return port.SetPortName(path) && port.OpenPort();
}

}  // namespace tavrix::test
