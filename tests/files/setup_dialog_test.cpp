// The set-up dialog's lists, selections and confirmation, against a real program folder.

#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/csv_files.h"
#include "setup_fixture.h"
#include "support/qt_printers.h"

namespace tavrix::test {
namespace {

// Row indices passed to txt_utente, RowValue and AddListEntry. WriteLists takes the eight stored
// lists in row order without the athlete row, so its second list is the loads and its fourth the
// maximum speeds.
constexpr int kTeam = 0, kAthlete = 1, kLoad = 2, kExercise = 3, kVmax = 4;

using SetupDialogTest = SetupFixture;

struct NewNumberCase {
    QStringList entries;
    int selected;
    std::optional<QString> typed;  // nothing: the input box is cancelled
    QStringList sorted;
    QString chosen;  // the selected entry afterwards, which OK takes
};

TEST_F(SetupDialogTest, NewNumericValueIsSelectedAfterTheSortAndOkTakesIt) {
    // Numeric rows are re-sorted by value after an addition. A typed value that is already listed
    // is selected rather than added twice. On cancel, the previous selection follows its entry
    // through the sort, and "7" and "07", equal in value, keep their listed order.
    const NewNumberCase cases[] = {
        {{"50", "100"}, -1, "80", {"50", "80", "100"}, "80"},
        {{"50", "100"}, 1, "80", {"50", "80", "100"}, "80"},
        {{"100", "9", "50"}, 0, "9", {"9", "50", "100"}, "9"},  // already listed: chosen
        {{"100", "9", "50"}, 0, std::nullopt, {"9", "50", "100"}, "100"},
        {{"100", "9", "50"}, -1, std::nullopt, {"9", "50", "100"}, ""},
        {{"10", "7", "07"}, 2, std::nullopt, {"7", "07", "10"}, "07"},  // equal values keep order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.entries.join(',') + " + " + c.typed.value_or("(cancel)")).toStdString());
        // One maximum speed is listed so that ApplySetup has a speed to read and shows no message.
        WriteLists({{}, c.entries, {}, {"1000"}, {}, {}, {}, {}});
        // Resetting prompts clears the previous case's answers and messages.
        prompts = {};
        auto dialog = Open();
        dialog->txt_utente(kLoad)->setCurrentIndex(c.selected);
        prompts.inputAnswers = {c.typed};
        dialog->AddListEntry(kLoad);

        // The prompt is the row's title, a line break, then "New value:".
        EXPECT_EQ(prompts.inputPrompts, std::vector<QString>{"Load (Kg)\nNew value:"});
        EXPECT_EQ(Entries(dialog->txt_utente(kLoad)), c.sorted);
        EXPECT_EQ(dialog->RowValue(kLoad), c.chosen);
        dialog->ApplySetup();
        EXPECT_TRUE(prompts.messages.empty());
        // An empty choice converts to 0, so LoadKg is 0 when nothing is selected.
        EXPECT_EQ(test.LoadKg, c.chosen.toFloat());
    }
}

struct NumericEntryCase {
    QLocale::Language language;
    QLocale::Territory territory;
    std::optional<QString> typed;
    QString stored;  // empty: nothing added
    bool refused;    // the "only positive numbers" message
};

TEST_F(SetupDialogTest, NumericEntriesAreReadInTheUsersLocaleAndRoundedHalvesToEven) {
    // Values are read in the default locale and rounded halves to even: 2.5 gives 2, 3.5 gives 4,
    // 6,5 gives 6. Exponents are accepted. Results must be whole numbers from 1 up to 2147483647:
    // 0.5 rounds to 0 and is refused, as are 2147483648 and 1e300. Blank text and a cancelled box
    // add nothing and show no message.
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
        // The default locale persists past this test's cases, so each case sets its own before
        // opening the dialog.
        QLocale::setDefault(QLocale(c.language, c.territory));
        prompts.messages.clear();
        auto dialog = Open();
        prompts.inputAnswers = {c.typed};
        dialog->AddListEntry(kVmax);

        const QStringList expected = c.stored.isEmpty() ? QStringList() : QStringList{c.stored};
        EXPECT_EQ(Entries(dialog->txt_utente(kVmax)), expected);
        ASSERT_EQ(prompts.messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(prompts.messages[0].text, "Only numeric positve value can be entered!");
            EXPECT_EQ(prompts.messages[0].title, "Tavrix");
        }
    }
}

// Loads go up by fractional plates and limits may sit between whole per cents: those rows keep
// the one decimal the repetitions file writes, stored with a point in every locale; a finer value
// is refused with a word rather than rounded. Speeds and shifts stay whole.
TEST_F(SetupDialogTest, LoadsAndLimitsKeepTheirDecimalAsTyped) {
    // Rows 5, 6 and 7 are the upper limit, the lower limit and the minimum shift; these indices
    // also select the matching TestParameters field below.
    constexpr int kUpper = 5, kLower = 6, kMinShift = 7;
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        int row;
        QString typed;
        QString stored;   // empty: nothing added
        QString message;  // empty: none
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, kLoad, "72.5", "72.5", ""},
        {QLocale::English, QLocale::UnitedStates, kLoad, " 72.50 ", "72.5", ""},
        {QLocale::English, QLocale::UnitedStates, kLoad, "80", "80", ""},
        {QLocale::English, QLocale::UnitedStates, kLoad, "80.0", "80", ""},
        {QLocale::English, QLocale::UnitedStates, kLoad, "0.5", "0.5", ""},
        {QLocale::German, QLocale::Germany, kLoad, "72,5", "72.5", ""},
        {QLocale::German, QLocale::Germany, kLower, "92,5", "92.5", ""},
        {QLocale::English, QLocale::UnitedStates, kUpper, "107.5", "107.5", ""},
        {QLocale::English, QLocale::UnitedStates, kLoad, "72.25", "",
         "Load (Kg) keeps one decimal: enter the value to 0.1."},
        {QLocale::English, QLocale::UnitedStates, kLoad, "0.04", "",
         "Load (Kg) keeps one decimal: enter the value to 0.1."},
        {QLocale::English, QLocale::UnitedStates, kLoad, "-2.5", "",
         "Only numeric positve value can be entered!"},
        {QLocale::English, QLocale::UnitedStates, kLoad, "1e300", "",
         "Only numeric positve value can be entered!"},
        {QLocale::English, QLocale::UnitedStates, kMinShift, "150.5", "150", ""},  // whole mm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.typed + " in row " + QString::number(c.row)).toStdString());
        QLocale::setDefault(QLocale(c.language, c.territory));
        // Upper 110, lower 90 and minimum shift 100 are listed, so each checked row already holds
        // an entry when the new one is added.
        WriteLists({{}, {}, {}, {"1000"}, {"110"}, {"90"}, {"100"}, {}});
        prompts = {};
        auto dialog = Open();
        // A maximum speed is selected so the ApplySetup call below succeeds.
        dialog->txt_utente(kVmax)->setCurrentIndex(0);
        prompts.inputAnswers = {c.typed};
        dialog->AddListEntry(c.row);
        EXPECT_EQ(dialog->RowValue(c.row), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.message);
        }
        // Refused values leave nothing to confirm, so OK is only tried for stored ones.
        if (c.stored.isEmpty())
            continue;
        dialog->ApplySetup();
        // Any row other than load, upper or lower lands in MinShiftMm.
        const float* field = c.row == kLoad    ? &test.LoadKg
                             : c.row == kUpper ? &test.UpperLimitPct
                             : c.row == kLower ? &test.LowerLimitPct
                                               : &test.MinShiftMm;
        EXPECT_EQ(*field, c.stored.toFloat());
    }
}

// The typed 72.5 goes through the lists file and into the repetitions file as 72.5.
TEST_F(SetupDialogTest, AFractionalLoadIsKeptByTheListsAndTheFiles) {
    WriteLists({{}, {"60", "80"}, {}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kVmax)->setCurrentIndex(0);
    prompts.inputAnswers = {QStringLiteral("72.5")};
    dialog->AddListEntry(kLoad);
    // 72.5 is sorted by value between the whole loads.
    EXPECT_EQ(Entries(dialog->txt_utente(kLoad)), (QStringList{"60", "72.5", "80"}));
    dialog->ApplySetup();
    EXPECT_EQ(test.LoadKg, 72.5f);

    // A second dialog reads the lists file that OK wrote, so the entry and its selection come back
    // from disk.
    auto again = Open();
    EXPECT_EQ(Entries(again->txt_utente(kLoad)), (QStringList{"60", "72.5", "80"}));
    EXPECT_EQ(again->RowValue(kLoad), "72.5");
    std::ostringstream file;
    const std::vector<ValueRow> rows(1);
    // One default row is written in the C locale; the load appears as its own field, ";72.5;".
    WriteRepetitionsCsv(file, rows, {}, test, DateTime{}, TextLocale::C());
    EXPECT_NE(file.str().find(";72.5;"), std::string::npos) << file.str();
}

TEST_F(SetupDialogTest, TheBandHelpSaysWhereTheBarIsGreen) {
    // Maximum speed 500 or 1000, upper limit 110 per cent and lower limit 30 per cent.
    WriteLists({{}, {}, {}, {"500", "1000"}, {"110"}, {"30"}, {}, {}});
    auto dialog = Open();
    QComboBox& vmax = *dialog->txt_utente(kVmax);
    vmax.setCurrentIndex(1);
    dialog->txt_utente(5)->setCurrentIndex(0);
    dialog->txt_utente(6)->setCurrentIndex(0);
    EXPECT_TRUE(dialog->BandHelp()->text().contains("between the Lower and the Upper Limit"));
    // Lower 30% and upper 110% of 1000 give 300 and 1,100, with a group separator. After switching
    // to 500 they give 150 and 550, and the help text follows the selection without OK.
    EXPECT_TRUE(dialog->BandHelp()->text().endsWith("green from 300 to 1,100 mm/s."))
        << dialog->BandHelp()->text().toStdString();
    vmax.setCurrentIndex(0);
    EXPECT_TRUE(dialog->BandHelp()->text().endsWith("green from 150 to 550 mm/s."));
}

TEST_F(SetupDialogTest, TextRowsTakeAnyNewTextAndRefuseEmptyOnes) {
    auto dialog = Open();
    // The empty answer is dropped without a message and the cancelled one adds nothing. Text rows
    // are not sorted: "Bench" stays after "Squat 90" and, as the last addition, is selected.
    prompts.inputAnswers = {QStringLiteral("Squat 90"), QStringLiteral(""), std::nullopt,
                            QStringLiteral("Bench")};
    for (int i = 0; i < 4; ++i)
        dialog->AddListEntry(kExercise);
    EXPECT_EQ(Entries(dialog->txt_utente(kExercise)), (QStringList{"Squat 90", "Bench"}));
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SetupDialogTest, DeleteSelectsTheFollowingEntryOrNothingAfterTheLast) {
    // The exercise list is the third WriteLists entry.
    WriteLists({{}, {}, {"Squat", "Bench", "Clean"}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    QComboBox* exercises = dialog->txt_utente(kExercise);

    exercises->setCurrentIndex(-1);
    // With nothing selected, delete does nothing.
    dialog->RemoveListEntry(kExercise);  // nothing selected: nothing removed
    EXPECT_EQ(exercises->count(), 3);

    exercises->setCurrentIndex(0);
    // Deleting the first entry selects the one that followed it.
    dialog->RemoveListEntry(kExercise);
    EXPECT_EQ(Entries(exercises), (QStringList{"Bench", "Clean"}));
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");

    exercises->setCurrentIndex(1);  // the last entry
    dialog->RemoveListEntry(kExercise);
    EXPECT_EQ(Entries(exercises), QStringList{"Bench"});
    EXPECT_EQ(exercises->currentIndex(), -1);

    // Deleting the only entry empties the row and leaves no selection.
    QComboBox* speeds = dialog->txt_utente(kVmax);
    speeds->setCurrentIndex(0);  // the only entry
    dialog->RemoveListEntry(kVmax);
    EXPECT_EQ(speeds->count(), 0);
    EXPECT_EQ(speeds->currentIndex(), -1);
}

TEST_F(SetupDialogTest, StoredPositionsSelectOnlyInsideTheListAndMinusOneClears) {
    WriteLists({{"A", "B"}, {"50", "100"}, {"Squat"}, {"1000"}, {"110"}, {"90"}, {"30"}, {}});
    auto dialog = Open();
    for (int row = 0; row < 8; ++row)
        dialog->txt_utente(row)->setCurrentIndex(dialog->txt_utente(row)->count() - 1);

    // ListPos holds one position per row in row order, followed by three further entries. A
    // position is applied only when it is below the row's count; -1 clears the row.
    state.ListPos = {2, 0, 1, -1, 1, 7, 0, 0, 0, 0, 0};
    dialog->SelectStoredPositions(true);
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
    // Emitting activated stands in for a user's choice; setCurrentIndex alone does not list the
    // team's athletes.
    emit dialog->txt_utente(kTeam)->activated(1);
    prompts.inputAnswers = {QStringLiteral("Mario Rossi")};
    dialog->AddListEntry(kAthlete);
    // Indexed by row; the first two entries are unused because the team and the athlete were
    // chosen above.
    const int picks[] = {-1, -1, 1, 0, 1, 0, 0, 0};
    for (int row = 2; row < 8; ++row)
        dialog->txt_utente(row)->setCurrentIndex(picks[row]);
    dialog->Txt_nota()->setPlainText("left knee");
    dialog->ApplySetup();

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
    // The eight row positions come first, then the three entries that follow them in ListPos.
    EXPECT_EQ(state.ListPos, (ListPositions{1, 0, 1, 0, 1, 0, 0, 0, -1, 0, 0}));
    EXPECT_EQ(state.AthleteDir, InData("Red/Mario Rossi"));
    EXPECT_EQ(state.Notes, "left knee");

    // 1.2 x 1250 = 1500; the header is refreshed after the axes.
    EXPECT_EQ(targets.axisUpdates, (std::vector<AxisUpdate>{{0, 3, -1500, 1500}}));
    EXPECT_EQ(targets.events, (std::vector<std::string>{"ApplyAxisRange", "RefreshHeader"}));

    EXPECT_EQ(settings->value("funz/user_name").toString(), "Mario Rossi");
    EXPECT_EQ(settings->value("funz/user_pos").toString(), "0");
    EXPECT_EQ(settings->value("funz/team").toString(), "Red");
    EXPECT_EQ(settings->value("funz/team_pos").toString(), "1");

    // The lists file starts with the count 8. Each list follows as its selected position, padded
    // with spaces, then its entries; the eighth list is empty and stored as -1. Every line ends in
    // \r\n.
    EXPECT_EQ(ReadFile(InData("ini/mazo.ini")),
              " 8 \r\n 1 \r\nBlue\r\nRed\r\n 1 \r\n60\r\n80\r\n 0 \r\nSquat\r\n 1 \r\n1000\r\n"
              "1250\r\n 0 \r\n110\r\n 0 \r\n90\r\n 0 \r\n30\r\n-1 \r\n");
    // The athlete's configuration file is a "mazo_cfg" tag, the eleven ListPos entries in order,
    // and then the athlete folder as local 8-bit text.
    EXPECT_EQ(ReadFile(InData("Red/Mario Rossi/Mario Rossi.cfg")),
              "mazo_cfg\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n"
              " 0 \r\n" +
                  InData("Red/Mario Rossi").toLocal8Bit() + "\r\n");
}

// Every speed scale and the alarm band come from the maximum speed: without one, OK would
// leave them at the previous test's values while the header showed the new test.
TEST_F(SetupDialogTest, OkWithoutAMaximumSpeedNamesItAndChangesNothing) {
    // Cases: no speed listed, a speed not selected, zero, a negative, text, and 0.4, which rounds
    // to 0.
    const std::pair<QStringList, int> speeds[] = {{{}, -1},    {{"1000"}, -1}, {{"0"}, 0},
                                                  {{"-5"}, 0}, {{"abc"}, 0},   {{"0.4"}, 0}};
    for (const auto& [entries, selected] : speeds) {
        SCOPED_TRACE(entries.join(',').toStdString());
        WriteLists({{"Blue"}, {"60"}, {"Squat"}, entries, {"110"}, {"90"}, {"30"}, {}});
        prompts = {};
        // TestParameters in field order: team, athlete, load, exercise, maximum speed, upper,
        // lower, minimum shift.
        test = {"Blue", "Anna", 70, "Bench", 900, 105, 95, 20};
        const TestParameters before = test;
        auto dialog = Open();
        dialog->txt_utente(kTeam)->setCurrentIndex(0);
        dialog->txt_utente(kVmax)->setCurrentIndex(selected);
        dialog->ApplySetup();

        EXPECT_EQ(dialog->result(), 0);  // still open
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.contains("Maximum speed (mm/s)"));
        EXPECT_EQ(test.Vmax, before.Vmax);
        EXPECT_EQ(test.LoadKg, before.LoadKg);
        EXPECT_TRUE(targets.events.empty());
        // A refused OK makes no team folder either.
        EXPECT_FALSE(QFileInfo::exists(InData("Blue")));
    }
}

TEST_F(SetupDialogTest, ANewAthleteIsListedUnderItsTeamOnReopeningWithItsSelections) {
    WriteLists({{"Blue", "Red"}, {"60", "80"}, {"Squat", "Bench"}, {"1000"}, {}, {}, {}, {}});
    {
        auto dialog = Open();
        dialog->txt_utente(kTeam)->setCurrentIndex(0);
        emit dialog->txt_utente(kTeam)->activated(0);
        // Two athletes are added, but only the second, left selected, is confirmed.
        prompts.inputAnswers = {QStringLiteral("Zoe"), QStringLiteral("Anna")};
        dialog->AddListEntry(kAthlete);
        dialog->AddListEntry(kAthlete);
        dialog->txt_utente(kLoad)->setCurrentIndex(1);
        dialog->txt_utente(kExercise)->setCurrentIndex(1);
        dialog->ApplySetup();  // Anna, the one selected
    }
    ASSERT_TRUE(QFileInfo(InData("Blue/Anna/Anna.cfg")).isFile());
    ASSERT_FALSE(QFileInfo::exists(InData("Blue/Zoe")));  // never confirmed
    // Clearing the in-memory set-up makes the reopened dialog rebuild everything from what OK
    // stored.
    test = {};
    state.ListPos = {};

    auto dialog = Open();
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), QStringList{"Anna"});
    EXPECT_EQ(dialog->RowValue(kTeam), "Blue");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Anna");
    EXPECT_EQ(dialog->RowValue(kLoad), "80");
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_EQ(test.TeamName, "Blue");
    EXPECT_EQ(test.AthleteName, "Anna");
}

TEST_F(SetupDialogTest, ChoosingAnAthleteReadsItsConfigurationIntoTheOtherRows) {
    WriteLists({{"Blue", "Red"}, {"60", "80", "100"}, {"Squat", "Bench"}, {}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Bea"));
    // Carl's configuration selects load 2 ("100") and exercise 1 ("Bench") and holds 4 and 5 in
    // entries nine and ten. Bea has a folder but no configuration.
    WriteConfig("Red", "Carl", {1, 1, 2, 1, -1, 0, 0, 0, 0, 4, 5}, InData("Red/Carl"));
    auto dialog = Open();
    const std::string teamInForce = test.TeamName;
    const QString folderInForce = state.AthleteDir;

    dialog->txt_utente(kTeam)->setCurrentIndex(1);
    emit dialog->txt_utente(kTeam)->activated(1);
    // The first athlete is selected at once and has no configuration: nothing else moves.
    EXPECT_EQ(dialog->RowValue(kTeam), "Red");
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), (QStringList{"Bea", "Carl"}));
    EXPECT_EQ(dialog->RowValue(kAthlete), "Bea");
    EXPECT_EQ(dialog->txt_utente(kLoad)->currentIndex(), 0);  // the stored position 0

    dialog->txt_utente(kAthlete)->setCurrentIndex(1);
    emit dialog->txt_utente(kAthlete)->activated(1);
    EXPECT_EQ(dialog->RowValue(kLoad), "100");
    EXPECT_EQ(dialog->RowValue(kExercise), "Bench");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Carl");
    // Entries nine and ten of the chosen athlete's configuration are copied into state as soon as
    // it is read, unlike the team and folder.
    EXPECT_EQ(state.ListPos[9], 4);
    EXPECT_EQ(state.ListPos[10], 5);
    // Browsing reads; the set-up a running set is filed under changes only on OK.
    EXPECT_EQ(test.TeamName, teamInForce);
    EXPECT_EQ(state.AthleteDir, folderInForce);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SetupDialogTest, DeletingTheSelectedTeamCountsAsChoosingTheNextOne) {
    WriteLists({{"Blue", "Red"}, {}, {}, {}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Bea"));
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    // Deleting the selected team lists the next team's athletes, as choosing it would.
    dialog->RemoveListEntry(kTeam);
    EXPECT_EQ(dialog->RowValue(kTeam), "Red");
    EXPECT_EQ(Entries(dialog->txt_utente(kAthlete)), QStringList{"Bea"});

    dialog->RemoveListEntry(kTeam);  // the last team: no team, no athletes
    EXPECT_EQ(dialog->RowValue(kTeam), "");
    EXPECT_EQ(dialog->txt_utente(kAthlete)->count(), 0);
}

TEST_F(SetupDialogTest, AnEmptyAthleteWritesTheListsFileButNoConfigurationFile) {
    WriteLists({{"Blue"}, {"60"}, {}, {"1000"}, {}, {}, {}, {}});
    auto dialog = Open();
    dialog->txt_utente(kTeam)->setCurrentIndex(0);
    emit dialog->txt_utente(kTeam)->activated(0);
    dialog->ApplySetup();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(InData("ini/mazo.ini")).isFile());
    EXPECT_TRUE(QFileInfo(InData("Blue")).isDir());
    // With no athlete selected, the athlete folder in force is the team folder itself.
    EXPECT_EQ(state.AthleteDir, InData("Blue"));
    for (const QString& path : Tree())
        EXPECT_FALSE(path.endsWith(".cfg")) << path.toStdString();
}

TEST_F(SetupDialogTest, EntriesNineAndTenOfAConfigurationSurviveAConfirmation) {
    WriteLists({{"Blue"}, {"60"}, {}, {"1000"}, {}, {}, {}, {}});
    // Every row position is -1 or 0, with 17 and -3 in entries nine and ten and "elsewhere" as the
    // stored folder.
    WriteConfig("Blue", "Ugo", {0, 0, 0, -1, 0, -1, -1, -1, -1, 17, -3}, "elsewhere");
    settings->setValue("funz/team", "Blue");
    settings->setValue("funz/user_name", "Ugo");
    auto dialog = Open();
    dialog->ApplySetup();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    ListPositions read{};
    std::string dir;
    ASSERT_EQ(ReadConfigFile(PathBytes(InData("Blue/Ugo/Ugo.cfg")), read, dir, nullptr),
              ConfigRead::Ok);
    EXPECT_EQ(read[9], 17);
    EXPECT_EQ(read[10], -3);
    // Position 2, stored as 0, comes back as 0; the folder is rebuilt from the team and athlete
    // names rather than taken from the file.
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(PathFromBytes(dir), InData("Blue/Ugo"));
}

TEST_F(SetupDialogTest, SettingsGiveTheTeamAthleteAndPositionsWhenThereIsNoConfiguration) {
    WriteLists({{"Blue", "Red"}, {}, {}, {}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Ada"));
    QDir().mkpath(InData("Red/Bo"));
    settings->setValue("funz/team", "Red");
    settings->setValue("funz/team_pos", "1");
    settings->setValue("funz/user_name", "Bo");
    // "1.5" rounds to 2, which is not below the two athletes, so the selection made by the listing
    // stays.
    settings->setValue("funz/user_pos", "1.5");  // rounds halves to even: 2, not below 2
    auto dialog = Open();
    EXPECT_EQ(test.TeamName, "Red");
    EXPECT_EQ(test.AthleteName, "Bo");
    EXPECT_EQ(state.ListPos[0], 1);
    EXPECT_EQ(state.ListPos[1], 2);
    EXPECT_EQ(dialog->RowValue(kTeam), "Red");
    EXPECT_EQ(dialog->RowValue(kAthlete), "Ada");  // the first, selected by the listing
}

TEST_F(SetupDialogTest, AFolderStoredInAConfigurationIsNeverUsedAsGiven) {
    // Relative, absolute, outside-the-root, another athlete's folder and an empty entry all give
    // way to a folder derived from the team and the athlete.
    const QString stored[] = {"elsewhere",        "C:\\Misure\\Blue\\Ugo",
                              "../../outside",    root.filePath("outside"),
                              InData("Red/Carl"), ""};
    WriteLists({{"Blue", "Red"}, {"60"}, {}, {"1000"}, {}, {}, {}, {}});
    QDir().mkpath(InData("Red/Carl"));
    for (const QString& folder : stored) {
        SCOPED_TRACE(folder.toStdString());
        settings->setValue("funz/team", "Blue");
        settings->setValue("funz/user_name", "Ugo");
        // Both athletes get the same stored folder, so the choice of Zed below only changes the
        // derived folder.
        WriteConfig("Blue", "Ugo", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, folder);
        WriteConfig("Blue", "Zed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, folder);
        state.AthleteDir = "before";
        // Read while building and on choosing an athlete; until OK the folder a running set
        // is filed under stays the one in force.
        auto dialog = Open();
        EXPECT_EQ(state.AthleteDir, "before");
        dialog->txt_utente(kAthlete)->setCurrentIndex(1);
        emit dialog->txt_utente(kAthlete)->activated(1);
        EXPECT_EQ(state.AthleteDir, "before");
        dialog->ApplySetup();
        EXPECT_EQ(state.AthleteDir, InData("Blue/Zed"));
        EXPECT_TRUE(prompts.messages.empty());
    }
}

TEST_F(SetupDialogTest, CancelStoresNothing) {
    WriteLists({{"Blue"}, {}, {}, {}, {}, {}, {}, {}});
    settings->setValue("funz/team", "Blue");
    const QByteArray lists = ReadFile(InData("ini/mazo.ini"));
    auto dialog = Open();
    // A new team and a new athlete are added and then cancelled; neither the lists file nor any
    // folder may show them.
    prompts.inputAnswers = {QStringLiteral("Red"), QStringLiteral("Ada")};
    dialog->AddListEntry(kTeam);
    dialog->AddListEntry(kAthlete);
    dialog->CancelSetup();

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(InData("ini/mazo.ini")), lists);
    EXPECT_FALSE(QFileInfo::exists(InData("Red")));
    EXPECT_TRUE(targets.events.empty());
    EXPECT_EQ(settings->value("funz/team").toString(), "Blue");
}

// A coach checks another athlete's set-up and backs out: the next recording must still be
// filed under the athlete in force, with that athlete's name in its rows.
TEST_F(SetupDialogTest, EveryWayOfCancellingRestoresTheSetUpInForceWhenTheDialogOpened) {
    // The Cancel button, the window's close box and the Escape key must each leave the dialog
    // rejected with the set-up in force untouched.
    const std::pair<const char*, std::function<void(Frm_utente&)>> ways[] = {
        {"Cancel", [](Frm_utente& d) { d.Cmd_annulla()->click(); }},
        {"close box", [](Frm_utente& d) { d.close(); }},
        {"Escape", [](Frm_utente& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    WriteLists(
        {{"Blue", "Red"}, {"60", "80"}, {"Squat", "Bench"}, {"1000", "800"}, {}, {}, {}, {}});
    WriteConfig("Red", "Carl", {1, 0, 1, 1, 1, 0, 0, 0, 0, 4, 5}, InData("Red/Carl"));
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        prompts = {};
        test = {"Blue", "Anna", 60, "Squat", 1000, 110, 90, 30};
        state.AthleteDir = InData("Blue/Anna");
        state.ListPos = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0};
        state.Notes = "left knee";
        settings->setValue("funz/team", "Blue");
        settings->setValue("funz/user_name", "Anna");
        const TestParameters inForce = test;
        const SetupState before = state;

        auto dialog = Open();
        // The dialog is shown so that the close box and the Escape key reach a visible window.
        dialog->show();
        dialog->txt_utente(kTeam)->setCurrentIndex(1);
        emit dialog->txt_utente(kTeam)->activated(1);  // Red: Carl is chosen and read
        ASSERT_EQ(dialog->RowValue(kAthlete), "Carl");
        // The notes are edited too, so the cancel must also leave state.Notes as it was.
        dialog->Txt_nota()->setPlainText("other");
        cancel(*dialog);

        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(test.TeamName, inForce.TeamName);
        EXPECT_EQ(test.AthleteName, inForce.AthleteName);
        EXPECT_EQ(test.LoadKg, inForce.LoadKg);
        EXPECT_EQ(test.ExerciseId, inForce.ExerciseId);
        EXPECT_EQ(test.Vmax, inForce.Vmax);
        EXPECT_EQ(test.UpperLimitPct, inForce.UpperLimitPct);
        EXPECT_EQ(test.LowerLimitPct, inForce.LowerLimitPct);
        EXPECT_EQ(test.MinShiftMm, inForce.MinShiftMm);
        EXPECT_EQ(state.AthleteDir, before.AthleteDir);
        EXPECT_EQ(state.ListPos, before.ListPos);
        EXPECT_EQ(state.Notes, before.Notes);
        EXPECT_TRUE(targets.events.empty());
    }
}

}  // namespace
}  // namespace tavrix::test
