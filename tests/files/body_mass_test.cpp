// The athlete's body mass and each exercise's body share in the set-up dialog: typed, kept
// beside the athlete's configuration and the lists, read back, and put in force by OK.

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <optional>

#include "files/setup_dialog_host.h"
#include "setup_fixture.h"
#include "support/qt_printers.h"

namespace tavrix::test {
namespace {

constexpr int kTeam = 0, kAthlete = 1, kExercise = 3;

class BodyMassTest : public SetupFixture {
  protected:
    void SetUp() override {
        SetupFixture::SetUp();
        WriteLists({{"Blue"}, {"80"}, {"Squat", "Bench press", "Curl"}, {"1000"}, {}, {}, {}, {}});
        QDir().mkpath(InData("Blue/Anna"));
        QDir().mkpath(InData("Blue/Bruno"));
    }

    // Opens the dialog on team Blue, as a user picking it would.
    std::unique_ptr<Frm_utente> OpenOnBlue() {
        auto dialog = Open();
        Choose(*dialog, kTeam, "Blue");
        return dialog;
    }
    static void Choose(Frm_utente& dialog, int row, const QString& entry) {
        QComboBox* list = dialog.txt_utente(row);
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Types into a field as a user does: everything selected, then the keys.
    static void Type(QLineEdit* field, const QString& text) {
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
};

TEST_F(BodyMassTest, TypedMassesAndSharesAreKeptPerAthleteAndExerciseAndPutInForceByOk) {
    auto dialog = OpenOnBlue();
    QLineEdit* mass = dialog->Txt_body_mass();
    QLineEdit* share = dialog->Txt_body_share();
    ASSERT_EQ(dialog->RowValue(kAthlete), "Anna");
    EXPECT_TRUE(mass->isEnabled());
    EXPECT_EQ(mass->text(), "");  // not known yet
    // The shares an exercise starts with.
    for (const auto& [exercise, pct] :
         {std::pair{"Squat", "100"}, {"Bench press", "0"}, {"Curl", "0"}}) {
        Choose(*dialog, kExercise, exercise);
        EXPECT_EQ(share->text(), pct) << exercise;
    }

    // Each athlete's and each exercise's entry stays with it while others are browsed.
    Choose(*dialog, kAthlete, "Anna");
    Type(mass, "72.5");
    Choose(*dialog, kAthlete, "Bruno");
    EXPECT_EQ(mass->text(), "");
    Type(mass, "90");
    Choose(*dialog, kExercise, "Squat");
    Type(share, "88.5");
    Choose(*dialog, kExercise, "Curl");
    Type(share, "10");
    Choose(*dialog, kAthlete, "Anna");
    EXPECT_EQ(mass->text(), "72.5");
    Choose(*dialog, kExercise, "Squat");
    EXPECT_EQ(share->text(), "88.5");
    const QByteArray config = ReadFile(InData("Blue/Anna/Anna.cfg"));

    dialog->ApplySetup();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(test.AthleteName, "Anna");
    EXPECT_EQ(test.BodyMassKg, 72.5f);
    EXPECT_EQ(test.BodySharePct, 88.5f);
    // Beside the configuration file, whose layout is left as it was.
    EXPECT_TRUE(QFileInfo::exists(InData("Blue/Anna/athlete.ini")));
    EXPECT_TRUE(QFileInfo::exists(InData("Blue/Bruno/athlete.ini")));
    EXPECT_TRUE(ReadFile(InData("Blue/Anna/Anna.cfg")).startsWith("mazo_cfg\r\n"));
    EXPECT_EQ(ReadFile(InData("Blue/Anna/Anna.cfg")).count("\r\n"), 13);
    EXPECT_TRUE(config.isEmpty());  // none before this first OK

    // Read back by the next dialog and by the set-up remembered at start-up.
    dialog = OpenOnBlue();
    EXPECT_EQ(dialog->Txt_body_mass()->text(), "72.5");
    EXPECT_EQ(dialog->Txt_body_share()->text(), "88.5");
    Choose(*dialog, kAthlete, "Bruno");
    EXPECT_EQ(dialog->Txt_body_mass()->text(), "90");
    Choose(*dialog, kExercise, "Curl");
    EXPECT_EQ(dialog->Txt_body_share()->text(), "10");
    Choose(*dialog, kExercise, "Bench press");
    EXPECT_EQ(dialog->Txt_body_share()->text(), "0");
    dialog->reject();
    test = {};
    SetupDialogHost host(Services());
    ASSERT_TRUE(host.ApplyRememberedSetup());
    EXPECT_EQ(test.AthleteName, "Anna");
    EXPECT_EQ(test.BodyMassKg, 72.5f);
    EXPECT_EQ(test.BodySharePct, 88.5f);

    // Cancel forgets what was typed; an emptied mass is not known any more.
    dialog = OpenOnBlue();
    Type(dialog->Txt_body_mass(), "50");
    dialog->reject();
    EXPECT_EQ(test.BodyMassKg, 72.5f);
    dialog = OpenOnBlue();
    EXPECT_EQ(dialog->Txt_body_mass()->text(), "72.5");
    Type(dialog->Txt_body_mass(), "");
    dialog->ApplySetup();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(test.BodyMassKg, 0);
    EXPECT_EQ(OpenOnBlue()->Txt_body_mass()->text(), "");
}

struct EntryCase {
    QLocale locale;
    QString mass, share;
    std::optional<float> massKg, sharePct;  // nothing: OK refuses, naming whose entry it was
};

TEST_F(BodyMassTest, EntriesAreReadInTheUsersLocaleAndWhatIsNoMassOrShareIsRefused) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const EntryCase cases[] = {
        {english, "72.5", "100", 72.5f, 100.f},
        {german, "72,5", "88,5", 72.5f, 88.5f},
        {english, " 80 ", "0", 80.f, 0.f},
        {english, "", "50", 0.f, 50.f},  // not known: the load alone
        {german, "72.5", "100", std::nullopt, 100.f},
        {english, "72.55", "100", std::nullopt, 100.f},
        {english, "0", "100", std::nullopt, 100.f},
        {english, "-70", "100", std::nullopt, 100.f},
        {english, "1000", "100", std::nullopt, 100.f},
        {english, "abc", "100", std::nullopt, 100.f},
        {english, "70", "101", 70.f, std::nullopt},
        {english, "70", "-1", 70.f, std::nullopt},
        {english, "70", "", 70.f, std::nullopt},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE((c.locale.name() + ": " + c.mass + " kg, " + c.share + " %").toStdString());
        QLocale::setDefault(c.locale);
        prompts = {};
        test = {};
        auto dialog = OpenOnBlue();
        Choose(*dialog, kExercise, "Squat");
        Type(dialog->Txt_body_mass(), c.mass);
        Type(dialog->Txt_body_share(), c.share);
        dialog->ApplySetup();
        const bool accepted = c.massKg && c.sharePct;
        EXPECT_EQ(dialog->result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        if (accepted) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(test.BodyMassKg, *c.massKg);
            EXPECT_EQ(test.BodySharePct, *c.sharePct);
            continue;
        }
        // Refused before anything changed, saying whose entry it was.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.contains(c.massKg ? "Squat" : "Anna"))
            << prompts.messages[0].text.toStdString();
        EXPECT_EQ(test.BodyMassKg, 0);
        EXPECT_EQ(test.Vmax, 0);
        dialog->reject();
    }
}

TEST_F(BodyMassTest, AHandEditedAthleteFileGivesAnUnknownMassNotAWrongOne) {
    for (const QByteArray& text :
         {QByteArray("[athlete]\nbody_mass_kg=-72\n"), QByteArray("[athlete]\nbody_mass_kg=abc\n"),
          QByteArray("[athlete]\nbody_mass_kg=1e9\n"), QByteArray("\xff\xfe\x00garbage", 10)}) {
        SCOPED_TRACE(text.toStdString());
        WriteFile(InData("Blue/Anna/athlete.ini"), text);
        test = {};
        auto dialog = OpenOnBlue();
        EXPECT_EQ(dialog->Txt_body_mass()->text(), "");
        dialog->ApplySetup();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(test.BodyMassKg, 0);
    }
    WriteFile(InData("ini/body_share.ini"), "[body_share]\nSquat=250\nCurl=x\n");
    auto dialog = OpenOnBlue();
    Choose(*dialog, kExercise, "Squat");
    EXPECT_EQ(dialog->Txt_body_share()->text(), "100");  // the default again
    Choose(*dialog, kExercise, "Curl");
    EXPECT_EQ(dialog->Txt_body_share()->text(), "0");
}

}  // namespace
}  // namespace tavrix::test
