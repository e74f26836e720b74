// The lists a new program folder starts with, and the set-up they make without any typing.

#include "files/starting_lists.h"

#include "engine/analysis.h"

#include "setup_fixture.h"

namespace tavrix::test {
namespace {

using StartingListsTest = SetupFixture;

TEST_F(StartingListsTest, ANewFolderOffersValuesTheSetUpTakesAsTheyCome) {
    QString error;
    ASSERT_TRUE(WriteStartingListsIfMissing(state, &error)) << error.toStdString();
    auto dialog = Open();
    const struct {
        int row;
        QStringList entries;
    } rows[] = {
        {2, {"20", "40", "60", "80", "100"}},
        {3, {"Squat", "Bench press", "Deadlift", "Overhead press", "Jump squat", "Lunge"}},
        {4, {"1000", "1200", "1500", "2000"}},
        {5, {"110", "115", "120"}},
        {6, {"30", "50", "70", "90", "95"}},
        {7, {"100", "150", "200", "300"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Entries(dialog->txt_utente(r.row)), r.entries);
        EXPECT_EQ(dialog->txt_utente(r.row)->currentIndex(), 0);
        // Numeric lists are already in the order the dialog sorts them into.
        if (Frm_utente::IsNumericRow(r.row)) {
            Frm_utente::SortNumericList(*dialog->txt_utente(r.row));
            EXPECT_EQ(Entries(dialog->txt_utente(r.row)), r.entries);
        }
    }
    EXPECT_EQ(dialog->txt_utente(0)->count(), 0);  // teams are the user's own

    dialog->ApplySetup();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(test.LoadKg, 20);
    EXPECT_EQ(test.ExerciseId, "Squat");
    EXPECT_EQ(test.Vmax, 1000);
    EXPECT_EQ(test.UpperLimitPct, 110);
    EXPECT_EQ(test.LowerLimitPct, 30);
    EXPECT_EQ(test.MinShiftMm, 100);
    EXPECT_EQ(targets.axisUpdates, (std::vector<AxisUpdate>{{0, 3, -1200, 1200}}));
    // A strength lift's mean speed, 0.3 to 1 m/s, shows green until the coach sets the
    // athlete's own band; a 1.2 m/s jump is above it.
    for (const float speed : {300.0f, 500.0f, 1000.0f})
        EXPECT_EQ(BandColourOf(speed, test).Packed(), kInBand.Packed()) << speed;
    EXPECT_EQ(BandColourOf(1200, test).Packed(), kAboveBand.Packed());
    EXPECT_EQ(BandColourOf(250, test).Packed(), kBelowBand.Packed());
}

TEST_F(StartingListsTest, AListsFileThatExistsIsLeftAsItIs) {
    const QString path = InData("ini/mazo.ini");
    for (const QByteArray& bytes :
         {QByteArray(" 8 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n-1 \r\n"),
          QByteArray("not even a lists file"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        WriteFile(path, bytes);
        QString error;
        EXPECT_TRUE(WriteStartingListsIfMissing(state, &error));
        EXPECT_EQ(ReadFile(path), bytes);
    }
}

TEST_F(StartingListsTest, AFolderThatCannotBeWrittenIsReported) {
    WriteFile(InData("ini"), "a file where the folder should be");
    QString error;
    EXPECT_FALSE(WriteStartingListsIfMissing(state, &error));
    EXPECT_TRUE(error.contains(InData("ini"))) << error.toStdString();
}

}  // namespace
}  // namespace tavrix::test
