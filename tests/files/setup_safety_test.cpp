// Names that would become unsafe folders, damaged stores and stores that cannot be written.

#include <QFileInfo>

#include "files/folder_names.h"
#include "setup_fixture.h"

namespace tavrix::test {
namespace {

// Row indexes of the dialog's lists, in caption order: team, athlete, load, exercise.
constexpr int kTeam = 0, kAthlete = 1, kLoad = 2, kExercise = 3;

using SetupSafetyTest = SetupFixture;

// Each name is checked for the kind of folder it would become; a refusal comes back as a message,
// and acceptance as an empty optional.
TEST(FolderNames, RefusesWhatCouldLeaveTheFolderOrThatTheFilesCannotHold) {
    struct Case {
        QString name;
        FolderKind kind;
        bool accepted;
    };
    // Spaces, quotes and 8-bit letters pass. Dots alone or two in a row, separators, control
    // characters, letters outside 8 bits and semicolons are refused. Length counts bytes on disk:
    // 251 x pass, 252 x fail, and so do 126 é. ini and misure_auto are refused only as team names.
    const Case cases[] = {
        {"Mario Rossi", FolderKind::Athlete, true},
        {"O'Neil, J. \"Jr\"", FolderKind::Athlete, true},
        {"Müller", FolderKind::Team, true},
        {"a..b", FolderKind::Team, false},
        {"", FolderKind::Team, true},  // no folder of its own
        {"..", FolderKind::Team, false},
        {".", FolderKind::Athlete, false},
        {"../evil", FolderKind::Team, false},
        {"a/b", FolderKind::Athlete, false},
        {"a\\b", FolderKind::Athlete, false},
        {"/abs", FolderKind::Team, false},
        {QString("tab\there"), FolderKind::Athlete, false},
        {QString("line\nbreak"), FolderKind::Team, false},
        {QString(QChar(0x85)), FolderKind::Team, false},  // C1 control
        {QString("Ωmega"), FolderKind::Athlete, false},   // not 8-bit
        {QString(251, 'x'), FolderKind::Athlete, true},
        {QString(252, 'x'), FolderKind::Athlete, false},
        {QString(126, QChar(0xE9)), FolderKind::Athlete, false},  // 252 bytes on disk
        {"ini", FolderKind::Team, false},
        {"misure_auto", FolderKind::Team, false},
        {"ini", FolderKind::Athlete, true},
        {"Smith; John", FolderKind::Athlete, false},  // would be two columns of a file
        {";", FolderKind::Team, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto problem = FolderNameProblem(c.name, c.kind);
        EXPECT_EQ(!problem.has_value(), c.accepted);
        if (problem) {
            // Every refusal begins with the same wording, whatever its reason.
            EXPECT_TRUE(problem->startsWith("The name \"")) << problem->toStdString();
        }
    }
}

// Each unsafe name typed into the team, athlete or exercise row leaves the list empty and raises
// exactly one message that quotes the name.
TEST_F(SetupSafetyTest, UnsafeNamesAreRefusedAtEntry) {
    auto dialog = Open();
    const QString unsafe[] = {"../outside", "a/b", "..", QString("x\ty"), "Ωmega", "Bob;Ann"};
    for (int row : {kTeam, kAthlete, kExercise}) {
        for (const QString& name : unsafe) {
            prompts.messages.clear();
            prompts.inputAnswers = {name};
            dialog->AddListEntry(row);
            EXPECT_EQ(dialog->txt_utente(row)->count(), 0) << name.toStdString();
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_TRUE(prompts.messages[0].text.contains(name));
        }
    }
    prompts.messages.clear();
    // ini is refused here because this is the team row; as an athlete name it would pass.
    prompts.inputAnswers = {"ini"};
    dialog->AddListEntry(kTeam);
    EXPECT_EQ(dialog->txt_utente(kTeam)->count(), 0);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Unsafe names that reach the dialog without going through entry must still stop OK: the dialog
// stays open, the test, ListPos and targets are untouched, and no path appears under the root.
TEST_F(SetupSafetyTest, UnsafeNamesFromTheStoresAreRefusedOnOkAndNothingIsCreated) {
    // A hand-edited lists file and athlete folders named on disk bypass the entry checks.
    struct Case {
        QString team;
        QString athlete;
    };
    const Case cases[] = {
        {"../outside", ""}, {"..", "x"},  {"Blue", "../../outside"},
        {"Blue", "Ωmega"},  {"ini", "x"}, {"", "Lonely"},  // an athlete needs a team folder
    };
    WriteFile(InData("Blue/.keep"), "");
    WriteLists({});
    // Tree lists paths only, so rewriting the lists file for each case leaves the snapshot
    // unchanged.
    const QStringList before = Tree();
    for (const auto& c : cases) {
        SCOPED_TRACE((c.team + " / " + c.athlete).toStdString());
        WriteLists({{c.team}, {"60"}, {"Squat"}, {"1000"}, {}, {}, {}, {}});
        prompts.messages.clear();
        test = {};
        state.ListPos = {};
        auto dialog = Open();
        dialog->txt_utente(kTeam)->setCurrentIndex(c.team.isEmpty() ? -1 : 0);
        dialog->txt_utente(kAthlete)->clear();
        if (!c.athlete.isEmpty()) {
            // The athlete is put straight into the list, as a folder found on disk would be,
            // skipping AddListEntry's checks.
            dialog->txt_utente(kAthlete)->addItem(c.athlete);
            dialog->txt_utente(kAthlete)->setCurrentIndex(0);
        }
        dialog->txt_utente(kLoad)->setCurrentIndex(0);
        dialog->ApplySetup();

        EXPECT_EQ(dialog->result(), 0);  // still open
        EXPECT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(test.LoadKg, 0.0f);  // the test is as it was
        EXPECT_EQ(state.ListPos[kLoad], 0);
        EXPECT_TRUE(targets.events.empty());
        EXPECT_EQ(Tree(), before);
    }
}

// A team folder that links to a folder outside the data folder is refused on OK, and nothing is
// written into the link's target.
TEST_F(SetupSafetyTest, ATeamFolderLinkedOutsideIsNotWrittenThrough) {
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, InData("Linked")));
    WriteLists({{"Linked"}, {}, {}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted here as a user's pick would emit it.
    emit dialog->txt_utente(kTeam)->activated(0);
    prompts.inputAnswers = {QStringLiteral("Ada")};
    dialog->AddListEntry(kAthlete);
    dialog->ApplySetup();

    EXPECT_EQ(dialog->result(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("outside the program folder"));
    EXPECT_TRUE(QDir(outside).isEmpty());
}

// A plain file in the team folder's place makes the folder impossible to create; the message names
// the path and carries the reason, which mentions that it exists.
TEST_F(SetupSafetyTest, AFolderThatCannotBeMadeIsReportedWithItsReason) {
    WriteFile(InData("Blue"), "a file where the team folder should be");
    WriteLists({{"Blue"}, {"60"}, {}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    dialog->txt_utente(kLoad)->setCurrentIndex(0);
    dialog->ApplySetup();

    EXPECT_EQ(dialog->result(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("Cannot create the folder " + InData("Blue")))
        << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(prompts.messages[0].text.contains("exists"))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(test.LoadKg, 0.0f);
}

// For each damaged lists file, opening raises one message, keeps the entries read before the fault
// and still builds the rest of the dialog.
TEST_F(SetupSafetyTest, MalformedListsFilesAreReportedAndWhatWasReadStays) {
    struct Case {
        QByteArray text;
        QStringList teams;  // read before the fault
        QStringList loads;
    };
    // In the first case the team count 1 gives Blue and Red; the load count 2 then promises three
    // lines but only 60 follows, so the load list holds 60 alone.
    const Case cases[] = {
        {" 8 \r\n 1 \r\nBlue\r\nRed\r\n 2 \r\n60\r\n", {"Blue", "Red"}, {"60"}},  // cut short
        {" 8 \r\n 0 \r\nBlue\r\nabc\r\n", {"Blue"}, {}},                          // count no number
        {" 8 \r\n-7 \r\n", {}, {}},                                               // count below -1
        {" 99 \r\n", {}, {}},                                                     // too many rows
        {"", {}, {}},                                                             // empty file
    };
    // The athlete list comes from the folders of the team named in funz/team, so it is filled even
    // when the lists file is not.
    QDir().mkpath(InData("Blue/Ada"));
    settings->setValue("funz/team", "Blue");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WriteFile(InData("ini/mazo.ini"), c.text);
        prompts.messages.clear();
        auto dialog = Open();
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_FALSE(prompts.messages[0].text.isEmpty());
        EXPECT_EQ(Entries(dialog->txt_utente(kTeam)), c.teams);
        EXPECT_EQ(Entries(dialog->txt_utente(kLoad)), c.loads);
        // The rest of the dialog is built all the same.
        EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), QStringList{"Ada"});
        EXPECT_EQ(dialog->Lbl_utente(7)->text(), "Minimum shift width(mm)");
    }
}

// The settings select team Blue, athlete Ada and athlete position 3; the configuration file then
// fails either on its first line or on a later value.
TEST_F(SetupSafetyTest, ConfigurationFilesWithAnotherSignatureOrCutShortAreReported) {
    QDir().mkpath(InData("Blue"));
    settings->setValue("funz/team", "Blue");
    settings->setValue("funz/user_name", "Ada");
    settings->setValue("funz/user_pos", "3");
    WriteFile(InData("Blue/Ada/Ada.cfg"), "mazo_cfX\r\n 1 \r\n 1 \r\n");
    state.AthleteDir = "before";
    {
        auto dialog = Open();
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, "File not compatible!");
        EXPECT_EQ(prompts.messages[0].title, "Tavrix");
        // A wrong first line stops reading at once: only the position from funz/user_pos reaches
        // ListPos, at index 1, and AthleteDir keeps its old value.
        EXPECT_EQ(state.ListPos, (ListPositions{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(state.AthleteDir, "before");
    }

    prompts.messages.clear();
    // Right signature, then positions 2 and 5, then a word where a number belongs.
    WriteFile(InData("Blue/Ada/Ada.cfg"), "mazo_cfg\r\n 2 \r\n 5 \r\nseven\r\n");
    {
        auto dialog = Open();
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_NE(prompts.messages[0].text, "File not compatible!");
        EXPECT_EQ(state.ListPos[0], 2);  // read before the fault
        EXPECT_EQ(state.ListPos[1], 5);
        EXPECT_EQ(state.AthleteDir, "before");
    }
}

// The lists file is replaced by a folder after the dialog has loaded, so opening succeeds and only
// the write on OK fails.
TEST_F(SetupSafetyTest, AListsFileThatCannotBeWrittenIsReportedWithItsReason) {
    WriteLists({{"Blue"}, {"60"}, {}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    ASSERT_TRUE(QFile::remove(InData("ini/mazo.ini")));
    ASSERT_TRUE(QDir().mkpath(InData("ini/mazo.ini")));  // a folder in the file's place
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    emit dialog->txt_utente(kTeam)->activated(0);
    prompts.inputAnswers = {QStringLiteral("Ada")};
    dialog->AddListEntry(kAthlete);
    dialog->ApplySetup();

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains(InData("ini/mazo.ini")))
        << prompts.messages[0].text.toStdString();
    // Writing stops at the failure: no configuration file after it.
    EXPECT_FALSE(QFileInfo::exists(InData("Blue/Ada/Ada.cfg")));
    // The header is still refreshed after the failure, and that refresh is the last call recorded.
    EXPECT_EQ(targets.events.back(), "RefreshHeader");
}

}  // namespace
}  // namespace tavrix::test
