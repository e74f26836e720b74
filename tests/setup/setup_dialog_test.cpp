// The set-up dialog's lists, selections and confirmation, against a real program folder.

#include <QFileInfo>

#include "setup_fixture.h"

namespace tavrix::test {
namespace {

// Indices of the dialog's eight rows; rows 5 to 7 have no name here and are used by number.
// WriteLists fills the rows other than the athlete row from its first seven lists, in row order:
// list 1 feeds the load row, list 3 the speed row.
constexpr int kTeam = 0, kAthlete = 1, kLoad = 2, kExercise = 3, kVmax = 4;

using SetupDialogTest = SetupFixture;

// Adding 80 to 50 and 100 appends it at index 2 and selects it. The numeric sort then gives 50,
// 80, 100.
TEST_F(SetupDialogTest, NewNumericValueIsAppendedSelectedThenSortedInPlace) {
    WriteLists({{}, {"50", "100"}, {}, {}, {}, {}, {}, {}});
    auto dialog = Open();
    prompts.inputAnswers = {QStringLiteral("80")};
    dialog->Cmd_add_Click(kLoad);

    // Exactly one prompt is shown, asking for the value.
    EXPECT_EQ(prompts.inputPrompts, std::vector<QString>{"New value:"});
    EXPECT_EQ(Entries(dialog->txt_utente(kLoad)), (QStringList{"50", "80", "100"}));
    // The sort exchanges texts: the selected position stays the appended one.
    EXPECT_EQ(dialog->txt_utente(kLoad)->currentIndex(), 2);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SetupDialogTest, DuplicateAddsNothingButTheListIsSortedAllTheSame) {
    // The list is sorted as numbers: 100, 9, 50 becomes 9, 50, 100, where a text sort would give
    // 100, 50, 9.
    WriteLists({{}, {"100", "9", "50"}, {}, {}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kLoad)->setCurrentIndex(1);
    prompts.inputAnswers = {QStringLiteral("50")};
    // 50 is already present, so nothing is appended, yet the sort still runs. The selected index 1
    // stays 1, which now shows 50 instead of 9.
    dialog->Cmd_add_Click(kLoad);

    EXPECT_EQ(Entries(dialog->txt_utente(kLoad)), (QStringList{"9", "50", "100"}));
    EXPECT_EQ(dialog->txt_utente(kLoad)->currentIndex(), 1);
    EXPECT_TRUE(prompts.messages.empty());
}

// One answer for the speed row. typed is empty when the prompt is cancelled; stored is the single
// entry expected afterwards.
struct NumericEntryCase {
    QLocale::Language language;
    QLocale::Territory territory;
    std::optional<QString> typed;
    QString stored;  // empty: nothing added
    bool refused;    // the "only positive numbers" message
};

TEST_F(SetupDialogTest, NumericEntriesAreReadInTheUsersLocaleAndRoundedHalvesToEven) {
    // Parsing follows the default locale: "2,5" is a number in German but "2.5" is not. Halves
    // round to even, so 2.5 gives 2, 3.5 gives 4 and 6.5 gives 6. The rounded value must be
    // positive (0.5 is refused) and must fit an int (2147483647 passes, one more is refused).
    // Empty, blank and cancelled answers add nothing and show no message.
    const NumericEntryCase cases[] = {
        {QLocale::English, QLocale::UnitedStates, "2.5", "2", false},
        {QLocale::English, QLocale::UnitedStates, "3.5", "4", false},
        {QLocale::English, QLocale::UnitedStates, " 12.49 ", "12", false},
        {QLocale::English, QLocale::UnitedStates, "1e3", "1000", false},
        {QLocale::German, QLocale::Germany, "2,5", "2", false},
        {QLocale::German, QLocale::Germany, "6,5", "6", false},
        {QLocale::German, QLocale::Germany, "2.5", "", true},  // not a number here
        {QLocale::English, QLocale::UnitedStates, "abc", "", true},
        {QLocale::English, QLocale::UnitedStates, "12kg", "", true},
        {QLocale::English, QLocale::UnitedStates, "-5", "", true},
        {QLocale::English, QLocale::UnitedStates, "0", "", true},
        {QLocale::English, QLocale::UnitedStates, "0.5", "", true},  // rounds to 0
        {QLocale::English, QLocale::UnitedStates, "2147483647", "2147483647", false},
        {QLocale::English, QLocale::UnitedStates, "2147483648", "", true},
        {QLocale::English, QLocale::UnitedStates, "1e300", "", true},
        {QLocale::English, QLocale::UnitedStates, "", "", false},
        {QLocale::English, QLocale::UnitedStates, "   ", "", false},
        {QLocale::English, QLocale::UnitedStates, std::nullopt, "", false},  // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>").toStdString() + " in " +
                     QLocale(c.language, c.territory).name().toStdString());
        // The locale is set before each case's dialog opens.
        QLocale::setDefault(QLocale(c.language, c.territory));
        prompts.messages.clear();
        // A fresh dialog per case starts with an empty speed row, so afterwards the row holds at
        // most the one added value.
        auto dialog = Open();
        prompts.inputAnswers = {c.typed};
        dialog->Cmd_add_Click(kVmax);

        const QStringList expected = c.stored.isEmpty() ? QStringList() : QStringList{c.stored};
        EXPECT_EQ(Entries(dialog->txt_utente(kVmax)), expected);
        // ASSERT ends the case when the count is wrong, before messages[0] is read.
        ASSERT_EQ(prompts.messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(prompts.messages[0].text, "Only numeric positve value can be entered!");
            EXPECT_EQ(prompts.messages[0].title, "Tavrix");
        }
    }
}

TEST_F(SetupDialogTest, TextRowsTakeAnyNewTextAndRefuseEmptyOnes) {
    auto dialog = Open();
    // Four answers in turn: one added, an empty one dropped without a message, a cancel, another
    // added. Text rows keep the order in which entries were added, unlike numeric rows, and the
    // last entry added is selected.
    prompts.inputAnswers = {QStringLiteral("Squat 90"), QStringLiteral(""), std::nullopt,
                            QStringLiteral("Bench")};
    for (int i = 0; i < 4; ++i)
        dialog->Cmd_add_Click(kExercise);
    EXPECT_EQ(Entries(dialog->txt_utente(kExercise)), (QStringList{"Squat 90", "Bench"}));
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SetupDialogTest, DeleteSelectsTheFollowingEntryOrNothingAfterTheLast) {
    WriteLists({{}, {}, {"Squat", "Bench", "Clean"}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    QComboBox* exercises = dialog->txt_utente(kExercise);

    exercises->setCurrentIndex(-1);
    dialog->Cmd_elimina_Click(kExercise);  // nothing selected: nothing removed
    EXPECT_EQ(exercises->count(), 3);

    // Deleting the first entry selects the entry that moved into its place.
    exercises->setCurrentIndex(0);
    dialog->Cmd_elimina_Click(kExercise);
    EXPECT_EQ(Entries(exercises), (QStringList{"Bench", "Clean"}));
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");

    exercises->setCurrentIndex(1);  // the last entry
    dialog->Cmd_elimina_Click(kExercise);
    EXPECT_EQ(Entries(exercises), QStringList{"Bench"});
    EXPECT_EQ(exercises->currentIndex(), -1);

    // Deleting the only entry leaves an empty row with no selection.
    QComboBox* speeds = dialog->txt_utente(kVmax);
    speeds->setCurrentIndex(0);  // the only entry
    dialog->Cmd_elimina_Click(kVmax);
    EXPECT_EQ(speeds->count(), 0);
    EXPECT_EQ(speeds->currentIndex(), -1);
}

TEST_F(SetupDialogTest, StoredPositionsSelectOnlyInsideTheListAndMinusOneClears) {
    WriteLists({{"A", "B"}, {"50", "100"}, {"Squat"}, {"1000"}, {"110"}, {"90"}, {"30"}, {}});
    auto dialog = Open();
    // Each row first selects its last entry, so any position that is not applied shows up as an
    // unchanged selection.
    for (int row = 0; row < 8; ++row)
        dialog->txt_utente(row)->setCurrentIndex(dialog->txt_utente(row)->count() - 1);

    // Of the eleven values, the first eight are row positions. A position selects only when it is
    // below the row's count; -1 clears the selection.
    state.ListPos = {2, 0, 1, -1, 1, 7, 0, 0, 0, 0, 0};
    dialog->Aggiorna_campi(true);
    EXPECT_EQ(dialog->txt_utente(kTeam)->currentIndex(), 1);       // 2 is not below 2: as it was
    EXPECT_EQ(dialog->txt_utente(kLoad)->currentIndex(), 1);       // selected
    EXPECT_EQ(dialog->txt_utente(kExercise)->currentIndex(), -1);  // cleared
    EXPECT_EQ(dialog->txt_utente(kVmax)->currentIndex(), 0);       // 1 is not below 1
    EXPECT_EQ(dialog->txt_utente(5)->currentIndex(), 0);           // 7: as it was
    EXPECT_EQ(dialog->txt_utente(6)->currentIndex(), 0);

    // Selections made while updating are not changes: the team row loads no athletes.
    EXPECT_EQ(test.TeamName, "");
}

TEST_F(SetupDialogTest, OkSetsTheTestMakesTheFoldersAndWritesEveryStore) {
    WriteLists(
        {{"Blue", "Red"}, {"60", "80"}, {"Squat"}, {"1000", "1250"}, {"110"}, {"90"}, {"30"}, {}});
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(1);
    // Setting the index alone is not a choice. Emitting activated makes the dialog take the team,
    // as a user's pick would.
    emit dialog->txt_utente(kTeam)->activated(1);
    prompts.inputAnswers = {QStringLiteral("Mario Rossi")};
    // The athlete added here, while the second team is chosen, becomes the selected athlete.
    dialog->Cmd_add_Click(kAthlete);
    // Positions indexed by row; only rows 2 to 7 are taken from it.
    const int picks[] = {-1, -1, 1, 0, 1, 0, 0, 0};
    for (int row = 2; row < 8; ++row)
        dialog->txt_utente(row)->setCurrentIndex(picks[row]);
    dialog->Txt_nota()->setPlainText("left knee");
    // OK fills the test record from the selections; the numeric rows become floats.
    dialog->Cmd_ok_Click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(test.TeamName, "Red");
    EXPECT_EQ(test.AthleteName, "Mario Rossi");
    EXPECT_EQ(test.LoadKg, 80.0f);
    EXPECT_EQ(test.ExerciseId, "Squat");
    EXPECT_EQ(test.Vmax, 1250.0f);
    EXPECT_EQ(test.UpperLimitPct, 110.0f);
    EXPECT_EQ(test.LowerLimitPct, 90.0f);
    EXPECT_EQ(test.MinShiftMm, 30.0f);
    // The first eight values are the row positions as chosen.
    EXPECT_EQ(state.ListPos, (ListPositions{1, 0, 1, 0, 1, 0, 0, 0, -1, 0, 0}));
    // The athlete folder is the team's folder with the athlete's name inside, under the data
    // folder.
    EXPECT_EQ(state.AthleteDir, InData("Red/Mario Rossi"));
    EXPECT_EQ(state.Notes, "left knee");

    // 1.2 x 1250 = 1500; the header is refreshed after the axes.
    EXPECT_EQ(targets.axisUpdates, (std::vector<AxisUpdate>{{0, 3, -1500, 1500}}));
    EXPECT_EQ(targets.events, (std::vector<std::string>{"Update_graph", "Aggiorna_intestazione"}));

    // The team and athlete names and their positions are stored in the settings as text.
    EXPECT_EQ(settings->value("funz/user_name").toString(), "Mario Rossi");
    EXPECT_EQ(settings->value("funz/user_pos").toString(), "0");
    EXPECT_EQ(settings->value("funz/team").toString(), "Red");
    EXPECT_EQ(settings->value("funz/team_pos").toString(), "1");

    // The lists file starts with the number of lists, 8. Each list is written as its selected
    // position followed by its entries. Non-negative numbers carry a space on each side, and every
    // line ends in CRLF.
    EXPECT_EQ(ReadFile(InData("ini/mazo.ini")),
              " 8 \r\n 1 \r\nBlue\r\nRed\r\n 1 \r\n60\r\n80\r\n 0 \r\nSquat\r\n 1 \r\n1000\r\n"
              "1250\r\n 0 \r\n110\r\n 0 \r\n90\r\n 0 \r\n30\r\n-1 \r\n");
    // The athlete's configuration holds a header line, the eleven positions, and the athlete
    // folder in local 8-bit encoding.
    EXPECT_EQ(ReadFile(InData("Red/Mario Rossi/Mario Rossi.cfg")),
              "mazo_cfg\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n"
              " 0 \r\n" +
                  InData("Red/Mario Rossi").toLocal8Bit() + "\r\n");
}

TEST_F(SetupDialogTest, ANewAthleteIsListedUnderItsTeamOnReopeningWithItsSelections) {
    WriteLists({{"Blue", "Red"}, {"60", "80"}, {"Squat", "Bench"}, {"1000"}, {}, {}, {}, {}});
    {
        auto dialog = Open();
        dialog->txt_utente(kTeam)->setCurrentIndex(0);
        emit dialog->txt_utente(kTeam)->activated(0);
        // Two athletes are added; the second, added last, stays selected when OK is pressed.
        prompts.inputAnswers = {QStringLiteral("Zoe"), QStringLiteral("Anna")};
        dialog->Cmd_add_Click(kAthlete);
        dialog->Cmd_add_Click(kAthlete);
        dialog->txt_utente(kLoad)->setCurrentIndex(1);
        dialog->txt_utente(kExercise)->setCurrentIndex(1);
        dialog->Cmd_ok_Click();  // Anna, the one selected
    }
    ASSERT_TRUE(QFileInfo(InData("Blue/Anna/Anna.cfg")).isFile());
    ASSERT_FALSE(QFileInfo::exists(InData("Blue/Zoe")));  // never confirmed
    // Clearing the test record and positions makes the reopened dialog depend only on what OK
    // stored.
    test = {};
    state.ListPos = {};

    auto dialog = Open();
    // Athletes are listed from the team's folders, so only the confirmed one appears.
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), QStringList{"Anna"});
    EXPECT_EQ(dialog->RowValue(kTeam), "Blue");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Anna");
    // The load and exercise selections come back as they were chosen before OK.
    EXPECT_EQ(dialog->RowValue(kLoad), "80");
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_EQ(test.TeamName, "Blue");
    EXPECT_EQ(test.AthleteName, "Anna");
}

TEST_F(SetupDialogTest, ChoosingAnAthleteReadsItsConfigurationIntoTheOtherRows) {
    WriteLists({{"Blue", "Red"}, {"60", "80", "100"}, {"Squat", "Bench"}, {}, {}, {}, {}, {}});
    // The first athlete gets a folder without a configuration. WriteConfig gives the second a
    // configuration whose positions pick load 2 ("100") and exercise 1 ("Bench"), with 4 and 5 as
    // entries 9 and 10.
    QDir().mkpath(InData("Red/Bea"));
    WriteConfig("Red", "Carl", {1, 1, 2, 1, -1, 0, 0, 0, 0, 4, 5}, InData("Red/Carl"));
    auto dialog = Open();

    dialog->txt_utente(kTeam)->setCurrentIndex(1);
    emit dialog->txt_utente(kTeam)->activated(1);
    // The first athlete is selected at once and has no configuration: nothing else moves.
    EXPECT_EQ(test.TeamName, "Red");
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), (QStringList{"Bea", "Carl"}));
    EXPECT_EQ(dialog->RowValue(kAthlete), "Bea");
    EXPECT_EQ(dialog->txt_utente(kLoad)->currentIndex(), 0);  // the stored position 0

    dialog->txt_utente(kAthlete)->setCurrentIndex(1);
    // Choosing the second athlete reads its configuration. The rows move to its positions, and
    // entries 9 and 10 and the athlete folder come from it.
    emit dialog->txt_utente(kAthlete)->activated(1);
    EXPECT_EQ(dialog->RowValue(kLoad), "100");
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Carl");
    EXPECT_EQ(state.ListPos[9], 4);
    EXPECT_EQ(state.ListPos[10], 5);
    EXPECT_EQ(state.AthleteDir, InData("Red/Carl"));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SetupDialogTest, DeletingTheSelectedTeamCountsAsChoosingTheNextOne) {
    WriteLists({{"Blue", "Red"}, {}, {}, {}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Bea"));
    auto dialog = Open();
    // Deleting the selected team moves the selection to the next team and acts as choosing it: the
    // team name is set and that team's athletes are listed.
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    dialog->Cmd_elimina_Click(kTeam);
    EXPECT_EQ(test.TeamName, "Red");
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), QStringList{"Bea"});

    dialog->Cmd_elimina_Click(kTeam);  // the last team: no team, no athletes
    EXPECT_EQ(test.TeamName, "");
    EXPECT_EQ(dialog->txt_utente(kAthlete)->count(), 0);
}

TEST_F(SetupDialogTest, AnEmptyAthleteWritesTheListsFileButNoConfigurationFile) {
    // The athlete row stays empty because the team folder has nothing inside; OK still succeeds.
    WriteLists({{"Blue"}, {"60"}, {}, {}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    emit dialog->txt_utente(kTeam)->activated(0);
    dialog->Cmd_ok_Click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(InData("ini/mazo.ini")).isFile());
    EXPECT_TRUE(QFileInfo(InData("Blue")).isDir());
    // With no athlete, the athlete folder is the team folder itself.
    EXPECT_EQ(state.AthleteDir, InData("Blue"));
    for (const QString& path : Tree())
        EXPECT_FALSE(path.endsWith(".cfg")) << path.toStdString();
}

TEST_F(SetupDialogTest, EntriesNineAndTenOfAConfigurationSurviveAConfirmation) {
    WriteLists({{"Blue"}, {"60"}, {}, {}, {}, {}, {}, {}});
    // This configuration names another folder and carries 17 and -3 as entries 9 and 10.
    WriteConfig("Blue", "Ugo", {0, 0, 0, -1, -1, -1, -1, -1, -1, 17, -3}, "elsewhere");
    // The team and athlete names in the settings make opening read that configuration.
    settings->setValue("funz/team", "Blue");
    settings->setValue("funz/user_name", "Ugo");
    auto dialog = Open();
    EXPECT_EQ(state.AthleteDir, "elsewhere");  // as the file had it until OK
    dialog->Cmd_ok_Click();

    ListPositions read{};
    std::string dir;
    // OK rewrote the configuration: entries 9 and 10 are kept, and the folder is now the team
    // folder with the athlete's name inside.
    ASSERT_EQ(ReadConfigFile(PathBytes(InData("Blue/Ugo/Ugo.cfg")), read, dir, nullptr),
              ConfigRead::Ok);
    EXPECT_EQ(read[9], 17);
    EXPECT_EQ(read[10], -3);
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(PathFromBytes(dir), InData("Blue/Ugo"));
}

TEST_F(SetupDialogTest, SettingsGiveTheTeamAthleteAndPositionsWhenThereIsNoConfiguration) {
    WriteLists({{"Blue", "Red"}, {}, {}, {}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Ada"));
    QDir().mkpath(InData("Red/Bo"));
    // Without a configuration file, the settings supply the team and athlete names and their
    // positions, read as numbers; team position 1 selects the second team.
    settings->setValue("funz/team", "Red");
    settings->setValue("funz/team_pos", "1");
    settings->setValue("funz/user_name", "Bo");
    settings->setValue("funz/user_pos", "1.5");  // rounds halves to even: 2, not below 2
    auto dialog = Open();
    EXPECT_EQ(test.TeamName, "Red");
    EXPECT_EQ(test.AthleteName, "Bo");
    // The positions stay as read, even where one could not be applied to its row.
    EXPECT_EQ(state.ListPos[0], 1);
    EXPECT_EQ(state.ListPos[1], 2);
    EXPECT_EQ(dialog->RowValue(kTeam), "Red");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Ada");  // the first, selected by the listing
}

TEST_F(SetupDialogTest, CancelStoresNothingAndKeepsWhatBuildingChanged) {
    WriteLists({{"Blue"}, {}, {}, {}, {}, {}, {}, {}});
    settings->setValue("funz/team", "Blue");
    const QByteArray lists = ReadFile(InData("ini/mazo.ini"));
    auto dialog = Open();
    prompts.inputAnswers = {QStringLiteral("Red"), QStringLiteral("Ada")};
    // Adding a team selects it and counts as choosing it. Adding an athlete does not set the
    // test's athlete name.
    dialog->Cmd_add_Click(kTeam);
    dialog->Cmd_add_Click(kAthlete);
    // Cancel leaves the lists file, the settings and the graph untouched, and creates no folders.
    dialog->Cmd_annulla_Click();

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(InData("ini/mazo.ini")), lists);
    EXPECT_FALSE(QFileInfo::exists(InData("Red")));
    EXPECT_EQ(test.TeamName, "Red");  // choosing a team sets it at once
    EXPECT_EQ(test.AthleteName, "");
    EXPECT_TRUE(targets.events.empty());
    EXPECT_EQ(settings->value("funz/team").toString(), "Blue");
}

}  // namespace
}  // namespace tavrix::test
