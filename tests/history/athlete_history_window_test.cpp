// The athlete history window over real folders: what it lists, filters, fits, stores and
// exports, and that it leaves every file as it found it.

#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "history/athlete_history_window.h"
#include "history/history_export.h"
#include "history/set_rating_editor.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

using test::Control;

// A repetitions file as the program writes it; only the concentric mean velocities vary.
QByteArray SetFile(const char* date, const char* exercise, const char* load,
                   const std::vector<int>& velocities) {
    // Builds the text line by line: a date and time line, the column header, then one row per
    // velocity with the repetition number counting from 1. Each velocity is a whole number written
    // with ".00" into the eighth field (AVG_Speed). The window shows 520 as "0.520", so these
    // values are read as mm/s.
    std::string text = std::string(date) +
                       ";9:15:0;\r\n"
                       "Name;Test;Load;N\xB0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;"
                       "TimeOnMaxSpeed;ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;"
                       "TimeOnMaxSpeed;ShiftOnMaxSpeed;NOTE;\r\n";
    for (std::size_t i = 0; i < velocities.size(); ++i) {
        text += std::string("Ann;") + exercise + ";" + load + "; " + std::to_string(i + 1) +
                " ;1.00;0.80;500.00;" + std::to_string(velocities[i]) +
                ".00;900.00;0.40;250.00;1.10;-500.00;-450.00;-700.00;0.60;250.00;;\r\n";
    }
    return QByteArray::fromStdString(text);
}

// Builds, inside a temporary root, a program folder with team "Team A", athletes Ann and Bob, and
// an "ini" folder. Ann holds four squat files (one broken), two bench press files, one set file
// and an unrelated budget.csv, which gives each test a mix of sets and skipped files.
class HistoryWindowTest : public ::testing::Test {
  protected:
    // settings is built in the initializer list from root. This works only because root is
    // declared before settings, and members are constructed in declaration order.
    HistoryWindowTest()
        : settings(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {
        athlete = root.filePath(QStringLiteral("program/Team A/Ann"));
        QDir().mkpath(athlete);
        QDir().mkpath(root.filePath(QStringLiteral("program/Team A/Bob")));
        QDir().mkpath(root.filePath(QStringLiteral("program/ini")));
        // The squats fall on 5, 12 and 19 January at 60, 80 and 100 kg, one load a day. This makes
        // the latest day alone too narrow for a profile, while all days together give three loads.
        Write(athlete, "squat_1.csv", SetFile("05 01 2026", "squat", "60.0", {1000, 950, 900}));
        Write(athlete, "squat_2.csv", SetFile("12 01 2026", "squat", "80.0", {800, 780}));
        Write(athlete, "squat_3.csv", SetFile("19 01 2026", "squat", "100.0", {520, 500, 416}));
        Write(athlete, "bench_1.csv", SetFile("12 01 2026", "Bench press", "50.0", {700, 650}));
        // The set file sits beside bench_1.csv under the same base name plus "_set". Its
        // repetition rows stop before Notes, and its summary row carries a note with an unquoted
        // ";". The window must still read that note whole as "paused; sore wrist".
        Write(athlete, "bench_1_set.csv",
              "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
              "VelocityLoss;CutOff;Notes\r\n1;0.700;0.750;1.100;343.0;700.0;0.0;0\r\n"
              "2;0.650;0.690;1.000;318.0;650.0;7.1;0\r\n"
              "Set;0.675;0.720;1.100;330.5;700.0;7.1;0;paused; sore wrist\r\n");
        Write(athlete, "bench_2.csv", SetFile("26 01 2026", "Bench press", "50.0", {720}));
        Write(athlete, "budget.csv", "Month;Euro\r\nJan;12\r\n");
        QByteArray broken = SetFile("20 01 2026", "squat", "90.0", {600, 580});
        broken.replace("580.00", "fast");
        Write(athlete, "squat_edited.csv", broken);
    }
    // ASSERT_TRUE inside a void helper returns only from this helper. The caller keeps going, but
    // the failure is still recorded.
    static void Write(const QString& folder, const char* name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString ProgramFolder() const { return root.filePath(QStringLiteral("program")); }
    // Maps each file name to the SHA-256 of its bytes followed by its last-modified time in
    // milliseconds. Comparing two snapshots catches any changed, added or removed file in Ann's
    // folder. It also catches a rewrite of identical bytes, as far as the modification time moves.
    std::map<QString, QByteArray> Snapshot() const {
        std::map<QString, QByteArray> files;
        for (const QFileInfo& f : QDir(athlete).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files[f.fileName()] =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) +
                f.lastModified().toString(Qt::ISODateWithMs).toLatin1();
        }
        return files;
    }
    // Expects an item in every cell of the column; an empty cell would be dereferenced as null.
    static std::vector<QString> Column(QTableWidget* table, int column) {
        std::vector<QString> texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts.push_back(table->item(r, column)->text());
        return texts;
    }

    QTemporaryDir root;
    QString athlete;
    QSettings settings;
    test::ScriptedPrompts prompts;
};

// Eight files give five sets, one set file that is neither a set nor skipped, and two skipped
// files. Both 12 January sets share a time, and the expected order puts the squat (row 2, no
// notes) above the bench press (row 3).
TEST_F(HistoryWindowTest, ListsTheSetsNewestFirstAndNamesTheSkippedFiles) {
    const auto before = Snapshot();
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);

    auto* table = Control<QTableWidget>(window, "tblSets");
    EXPECT_EQ(Column(table, 0),
              (std::vector<QString>{"2026-01-26 09:15", "2026-01-19 09:15", "2026-01-12 09:15",
                                    "2026-01-12 09:15", "2026-01-05 09:15"}));
    const int last = 4;
    // Row 1 is squat_3.csv. Its best is 520 mm/s = 0.520. Its mean is (0.520 + 0.500 + 0.416) / 3
    // = 0.4787, shown as 0.479. The last repetition's loss against the best is (0.520 − 0.416) /
    // 0.520 = 20.0 %.
    EXPECT_EQ(table->item(1, 1)->text(), "squat");
    EXPECT_EQ(table->item(1, 2)->text(), "100.0");
    EXPECT_EQ(table->item(1, 3)->text(), "3");
    EXPECT_EQ(table->item(1, 4)->text(), "0.520");
    EXPECT_EQ(table->item(1, 5)->text(), "0.479");
    EXPECT_EQ(table->item(1, 6)->text(), "20.0");
    EXPECT_EQ(table->item(last, 7)->text(), "squat_1.csv");
    // Notes come only from bench_1_set.csv, so squat_2 in row 2 has none.
    EXPECT_EQ(table->item(3, 8)->text(), "paused; sore wrist");  // from its set file
    EXPECT_EQ(table->item(2, 8)->text(), "");

    EXPECT_EQ(Control<QLabel>(window, "lblSkipped")->text(), "5 sets; 2 files skipped:");
    auto* skipped = Control<QListWidget>(window, "lstSkipped");
    ASSERT_EQ(skipped->count(), 2);
    EXPECT_TRUE(skipped->item(0)->text().startsWith("budget.csv: line 1"));
    EXPECT_EQ(skipped->item(1)->text(), "squat_edited.csv: line 4: field 8 is not a number");

    // Team and athlete are chosen from the shown folder's path below the program folder.
    EXPECT_EQ(Control<QComboBox>(window, "cmbTeam")->currentText(), "Team A");
    EXPECT_EQ(Control<QComboBox>(window, "cmbAthlete")->currentText(), "Ann");
    // Only viewing happened, so every file in Ann's folder must be byte- and time-identical.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HistoryWindowTest, FiltersByExerciseAndDates) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* table = Control<QTableWidget>(window, "tblSets");
    // Filters apply immediately on each control change, with no explicit refresh call.
    Control<QComboBox>(window, "cmbExercise")->setCurrentText("squat");
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"100.0", "80.0", "60.0"}));

    // A date only sets the bound; the checkbox is what turns it on. With 6 January the 5 January
    // set drops out.
    Control<QDateEdit>(window, "dateSince")->setDate(QDate(2026, 1, 6));
    Control<QCheckBox>(window, "chkSince")->setChecked(true);
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"100.0", "80.0"}));
    Control<QDateEdit>(window, "dateUntil")->setDate(QDate(2026, 1, 18));
    Control<QCheckBox>(window, "chkUntil")->setChecked(true);
    // Until 18 January also drops the 19 January squat, leaving one load, too few for a line.
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"80.0"}));
    EXPECT_TRUE(Control<QLabel>(window, "lblProfile")->text().contains("not enough loads"));

    // Since is turned off while Until stays on. The result is every exercise up to 18 January:
    // squats of 12 and 5 January and the bench press of 12 January.
    Control<QComboBox>(window, "cmbExercise")->setCurrentIndex(0);  // all exercises
    Control<QCheckBox>(window, "chkSince")->setChecked(false);
    EXPECT_EQ(Column(table, 1), (std::vector<QString>{"squat", "Bench press", "squat"}));
}

TEST_F(HistoryWindowTest, TrendHasOneSeriesPerExerciseOrPerLoad) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* plot = Control<QCustomPlot>(window, "trendPlot");
    // Each series' dots, then each series' line.
    ASSERT_EQ(plot->graphCount(), 4);
    // graph(0) and graph(1) are the dots of bench press and squat. Squat dots run by date, so
    // index 2 is 19 January's best of 0.52 m/s.
    EXPECT_EQ(plot->graph(0)->name(), "Bench press");
    EXPECT_EQ(plot->graph(1)->data()->size(), 3);
    EXPECT_DOUBLE_EQ(plot->graph(1)->data()->at(2)->value, 0.52);
    EXPECT_EQ(plot->graph(3)->data()->size(), 3);  // three days of squats
    // Each series gets one legend entry, not one for its dots and one for its line.
    EXPECT_EQ(plot->legend->itemCount(), 2);
    // Per load the series become bench 50 kg plus squat 60, 80 and 100 kg. Four series, each with
    // dots and a line, make 8 graphs. Bench 50 kg has the 12 and 26 January sets.
    Control<QComboBox>(window, "cmbSeries")->setCurrentIndex(1);
    EXPECT_EQ(plot->graphCount(), 8);
    EXPECT_EQ(plot->graph(0)->name(), "Bench press 50.0 kg");
    EXPECT_EQ(plot->graph(0)->data()->size(), 2);
}

// A morning's ramp of squats (60, 80, 100 kg) beside the 100 kg sets of other days: every set
// is a dot, but the line goes through one set a day, the heaviest, so the ramp draws no
// vertical stroke; and however narrow the dates, no day is labelled twice.
TEST_F(HistoryWindowTest, TrendJoinsOneSetADayAndLabelsEachDayOnce) {
    // A separate athlete folder, so Ann's sets do not enter this trend.
    const QString ramp = root.filePath(QStringLiteral("program/Team A/Cleo"));
    QDir().mkpath(ramp);
    auto set = [&](const char* name, const char* date, const char* time, const char* load,
                   int velocity) {
        QByteArray bytes = SetFile(date, "squat", load, {velocity});
        // Only the time changes, so sets on one day keep their order by time.
        bytes.replace("9:15:0", time);
        Write(ramp, name, bytes);
    };
    set("a.csv", "14 12 2026", "9:00:0", "60.0", 1000);
    set("b.csv", "14 12 2026", "9:10:0", "80.0", 800);
    set("c.csv", "14 12 2026", "9:20:0", "100.0", 520);
    set("d.csv", "14 12 2026", "9:30:0", "100.0", 540);
    set("e.csv", "15 12 2026", "18:00:0", "100.0", 560);

    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(ramp);
    // Gives the axis a real width, so its ticks are spaced as on screen.
    window.resize(900, 600);
    auto* plot = Control<QCustomPlot>(window, "trendPlot");
    // One exercise in the default series mode gives one dots graph and one line graph.
    ASSERT_EQ(plot->graphCount(), 2);
    EXPECT_EQ(plot->graph(0)->data()->size(), 5);
    const QCPGraph& line = *plot->graph(1);
    // The line takes the 100 kg sets of 14 December (0.52 and 0.54) down to one point, so each of
    // the two days has one point.
    ASSERT_EQ(line.data()->size(), 2);
    EXPECT_DOUBLE_EQ(line.data()->at(0)->value, 0.54);  // the faster of the two at 100 kg
    EXPECT_DOUBLE_EQ(line.data()->at(1)->value, 0.56);

    // Ticks and their labels are computed at replot, so the vectors are read afterwards.
    plot->replot();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 2);
    for (const double t : ticks)
        EXPECT_EQ(std::fmod(t, 86400.0), 0.0) << t;
    // A set of the labels is only as large as the label list when no day's label repeats.
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << QStringList(labels.begin(), labels.end()).join(", ").toStdString();
    EXPECT_TRUE(labels.contains("2026-12-14"));
}

TEST_F(HistoryWindowTest, ProfileLineAndStoredThresholds) {
    {
        AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
        window.ShowAthlete(athlete);
        // One window in a block, so a second window below must find what this one stored.
        auto* exercise = Control<QComboBox>(window, "cmbProfileExercise");
        auto* session = Control<QComboBox>(window, "cmbSession");
        auto* threshold = Control<QDoubleSpinBox>(window, "spnThreshold");
        auto* source = Control<QLabel>(window, "lblThreshold");
        auto* from = Control<QLabel>(window, "lblSession");
        auto* line = Control<QLabel>(window, "lblProfile");
        auto* oneRm = Control<QLabel>(window, "lblOneRm");
        exercise->setCurrentText("Bench press");
        // Bench press has no stored threshold, so the spin box shows the published default of
        // 0.17.
        EXPECT_DOUBLE_EQ(threshold->value(), 0.17);
        EXPECT_EQ(source->text(), "In force: 0.17 m/s, published default");
        // By default the profile uses the latest day shown, 26 January, with one set at one load.
        EXPECT_EQ(from->text(), "From 2026-01-26: 1 set, 1 load");
        EXPECT_EQ(line->text(), "not enough loads");

        // One squat load a day: by default the latest day, which has no line; every set pools
        // (60, 1.0), (80, 0.8), (100, 0.52): slope -0.012, intercept 1.7333.
        exercise->setCurrentText("squat");
        EXPECT_EQ(from->text(), "From 2026-01-19: 1 set, 1 load");
        EXPECT_EQ(line->text(), "not enough loads");
        // The session combo is searched by its item data, not by its visible text.
        session->setCurrentIndex(session->findData(QStringLiteral("all")));
        EXPECT_EQ(from->text(), "From every set shown: 3 sets, 3 loads (the best at each load)");
        // With slope −0.012 and intercept 1.7333, the intercept is shown to three decimals and the
        // slope to five.
        EXPECT_EQ(line->text(), "v = 1.733 - 0.01200 \u00D7 load    R\u00B2 = 0.991");
        EXPECT_EQ(source->text(), "In force: 0.30 m/s, published default");
        // At 0.30 m/s the line gives (1.7333 − 0.30) / 0.012 = 119.4, shown as 119 kg.
        EXPECT_EQ(oneRm->text(),
                  "1RM 119 kg (the prediction band never meets the threshold: no interval) at "
                  "0.30 m/s");
        // Editing the spin box stores a threshold for the exercise, in the default scope. The 1RM
        // becomes (1.7333 − 0.5) / 0.012 = 102.78 kg.
        threshold->setValue(0.5);
        EXPECT_EQ(source->text(), "In force: 0.50 m/s, set for this exercise");
        ASSERT_TRUE(window.shownProfile().oneRm);
        EXPECT_NEAR(window.shownProfile().oneRm->loadKg, 102.78, 0.01);
        auto* plot = Control<QCustomPlot>(window, "profilePlot");
        EXPECT_EQ(plot->graph(0)->data()->size(), 3);

        // The load for a target velocity and for a zone, from the same line.
        auto* target = Control<QLineEdit>(window, "edtTarget");
        // 0.8 m/s gives (1.7333 − 0.8) / 0.012 = 77.8, shown as 78 kg.
        target->setText("0.8");
        EXPECT_TRUE(
            Control<QLabel>(window, "lblTarget")->text().startsWith("for 0.80 m/s: 78 kg ("))
            << Control<QLabel>(window, "lblTarget")->text().toStdString();
        // Commas are read as decimal marks. 1.00 m/s gives 61.1 kg and 0.75 m/s gives 81.9 kg, so
        // the zone spans 61–82 kg, listed from the lower load.
        target->setText("0,75 - 1,00");
        EXPECT_TRUE(Control<QLabel>(window, "lblTarget")
                        ->text()
                        .startsWith("for 0.75\u20131.00 m/s: 61\u201382 kg ("))
            << Control<QLabel>(window, "lblTarget")->text().toStdString();
        target->setText("fast");
        EXPECT_EQ(Control<QLabel>(window, "lblTarget")->text(),
                  "a velocity in m/s, or two for a zone");

        // For this athlete only: kept in the athlete's folder, and in force over the exercise's.
        Control<QComboBox>(window, "cmbThresholdScope")->setCurrentIndex(1);
        threshold->setValue(0.35);
        EXPECT_EQ(source->text(), "In force: 0.35 m/s, set for this athlete");
        EXPECT_TRUE(QFile::exists(QDir(athlete).filePath("thresholds.ini")));
    }
    // Another window, later, finds both again; forgetting the athlete's leaves the exercise's.
    AthleteHistoryWindow again(ProgramFolder(), settings, prompts);
    again.ShowAthlete(athlete);
    auto* exercise = Control<QComboBox>(again, "cmbProfileExercise");
    auto* threshold = Control<QDoubleSpinBox>(again, "spnThreshold");
    exercise->setCurrentText("squat");
    // The athlete's 0.35 wins over the exercise's 0.5, and the scope combo is restored to match.
    EXPECT_DOUBLE_EQ(threshold->value(), 0.35);
    EXPECT_EQ(Control<QComboBox>(again, "cmbThresholdScope")->currentIndex(), 1);
    // Each click removes the threshold of the scope in force, one level at a time. Athlete 0.35
    // gives way to exercise 0.5, which then gives way to the published 0.30.
    Control<QPushButton>(again, "btnThresholdDefault")->click();
    EXPECT_DOUBLE_EQ(threshold->value(), 0.5);
    EXPECT_EQ(Control<QLabel>(again, "lblThreshold")->text(),
              "In force: 0.50 m/s, set for this exercise");
    Control<QPushButton>(again, "btnThresholdDefault")->click();
    EXPECT_DOUBLE_EQ(threshold->value(), 0.30);
    // Bob's squat is not Ann's: the athlete's threshold stays in her folder.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(HistoryWindowTest, AnExerciseWithoutAThresholdAsksForOne) {
    // Three Bench Pull loads on one day make a line at once. The exercise has no default
    // threshold.
    Write(athlete, "pull_1.csv", SetFile("02 02 2026", "Bench Pull", "40.0", {900}));
    Write(athlete, "pull_2.csv", SetFile("02 02 2026", "Bench Pull", "50.0", {800}));
    Write(athlete, "pull_3.csv", SetFile("02 02 2026", "Bench Pull", "60.0", {690}));
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    Control<QComboBox>(window, "cmbProfileExercise")->setCurrentText("Bench Pull");
    EXPECT_EQ(Control<QLabel>(window, "lblThreshold")->text(),
              "No threshold for this exercise: set one to see the 1RM.");
    // With no threshold the spin box shows its special text instead of a number.
    EXPECT_EQ(Control<QDoubleSpinBox>(window, "spnThreshold")->text(), "none");
    EXPECT_EQ(Control<QLabel>(window, "lblSession")->text(), "From 2026-02-02: 3 sets, 3 loads");
    EXPECT_TRUE(window.shownProfile().fit);
    EXPECT_FALSE(window.shownProfile().oneRm);
    EXPECT_EQ(Control<QLabel>(window, "lblOneRm")->text(),
              "1RM: none until the exercise has a minimum velocity threshold");
    // The points (40, 0.90), (50, 0.80), (60, 0.69) fit v = 1.3217 − 0.0105 × load. At 0.5 m/s
    // this gives (1.3217 − 0.5) / 0.0105 = 78.3, shown as 78 kg.
    Control<QDoubleSpinBox>(window, "spnThreshold")->setValue(0.5);
    ASSERT_TRUE(window.shownProfile().oneRm);
    EXPECT_TRUE(Control<QLabel>(window, "lblOneRm")->text().startsWith("1RM 78 kg ("))
        << Control<QLabel>(window, "lblOneRm")->text().toStdString();
}

TEST_F(HistoryWindowTest, SetsAreTypedRatedAndFiltered) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* table = Control<QTableWidget>(window, "tblSets");
    auto* editor = window.findChild<SetRatingEditor*>();
    ASSERT_TRUE(editor);
    // The editor stays disabled until a table row is selected.
    EXPECT_FALSE(editor->isEnabled());

    // The bench press of 12 January has a set file with notes holding a ";".
    table->selectRow(3);
    ASSERT_TRUE(editor->isEnabled());
    Control<QComboBox>(*editor, "cmbSetType")->setCurrentText("test");
    Control<QDoubleSpinBox>(*editor, "spnRpe")->setValue(8.5);
    Control<QLineEdit>(*editor, "edtTags")->setText("wrist  belt");
    // Saving adds SetType, RPE, RIR and Tags columns to the header. It writes them onto the Set
    // row, quoting the note that holds ";". Tags are stored with runs of spaces collapsed to one,
    // and the RIR that was not set is stored empty.
    Control<QPushButton>(*editor, "btnSaveRating")->click();
    EXPECT_TRUE(prompts.messages.empty());
    QFile setFile(QDir(athlete).filePath("bench_1_set.csv"));
    ASSERT_TRUE(setFile.open(QIODevice::ReadOnly));
    const QByteArray written = setFile.readAll();
    EXPECT_TRUE(
        written.startsWith("Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;"
                           "PeakPower;VelocityLoss;CutOff;Notes;SetType;RPE;RIR;Tags\r\n"));
    EXPECT_TRUE(written.endsWith(
        "Set;0.675;0.720;1.100;330.5;700.0;7.1;0;\"paused; sore wrist\";test;8.5;;wrist belt\r\n"))
        << written.toStdString();
    // Table columns 9 to 12 hold type, RPE, RIR and tags; the notes in column 8 survive the
    // rewrite.
    EXPECT_EQ(table->item(3, 9)->text(), "test");
    EXPECT_EQ(table->item(3, 10)->text(), "8.5");
    EXPECT_EQ(table->item(3, 12)->text(), "wrist belt");
    EXPECT_EQ(table->item(3, 8)->text(), "paused; sore wrist");

    // A set recorded without a set file gets one to keep its type.
    table->selectRow(4);  // squat of 5 January
    Control<QComboBox>(*editor, "cmbSetType")->setCurrentText("warm-up");
    Control<QSpinBox>(*editor, "spnRir")->setValue(4);
    Control<QPushButton>(*editor, "btnSaveRating")->click();
    // squat_1.csv had no set file, so saving its rating creates squat_1_set.csv beside it.
    EXPECT_TRUE(QFile::exists(QDir(athlete).filePath("squat_1_set.csv")));

    // Read again from the files, the table filters by type and by tag.
    window.Reload();
    auto* type = Control<QComboBox>(window, "cmbTypeFilter");
    type->setCurrentText("test");
    EXPECT_EQ(Column(table, 7), (std::vector<QString>{"bench_1.csv"}));
    type->setCurrentText("warm-up");
    EXPECT_EQ(Column(table, 11), (std::vector<QString>{"4"}));
    type->setCurrentText("untyped");
    // Untyped covers the three sets that were never rated.
    EXPECT_EQ(table->rowCount(), 3);
    type->setCurrentText("All types");
    // Tag matching ignores case, so "BELT" finds "belt".
    Control<QLineEdit>(window, "edtTagFilter")->setText("BELT");
    EXPECT_EQ(Column(table, 7), (std::vector<QString>{"bench_1.csv"}));
    // "bel" finds nothing: a tag must match whole, not as a prefix.
    Control<QLineEdit>(window, "edtTagFilter")->setText("bel");
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(HistoryWindowTest, ReadinessAtAWarmUpLoad) {
    const char* days[] = {"02 02 2026", "09 02 2026", "16 02 2026", "23 02 2026"};
    // Four Monday squats at 60 kg. Together with the 60 kg squat of 5 January they make 60 kg the
    // load of most sessions.
    const int velocities[] = {1000, 1020, 980, 900};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "warm_" + std::to_string(i) + ".csv";
        Write(athlete, name.c_str(), SetFile(days[i], "squat", "60.0", {velocities[i]}));
    }
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    Control<QComboBox>(window, "cmbReadinessExercise")->setCurrentText("squat");
    auto* load = Control<QComboBox>(window, "cmbReadinessLoad");
    EXPECT_EQ(load->currentText(), "60.0");    // the load of most sessions
    ASSERT_EQ(window.readiness().size(), 5u);  // 5 January too
    // The baseline is the four earlier sessions at 60 kg: 1.00, 1.00, 1.02, 0.98. Their mean is
    // 1.00 and their sample SD is 0.016, shown as ± 0.02. The latest session at 0.90 sits 0.10
    // below, 10.0 % of 1.00.
    EXPECT_EQ(Control<QLabel>(window, "lblReadiness")->text().toStdString(),
              "On 2026-02-23 the best at 60.0 kg was 0.90 m/s, 0.10 m/s (10.0 %) below the "
              "baseline of the 4 sessions before (1.00 \u00B1 0.02 m/s): beyond the smallest "
              "worthwhile change (0.003 m/s) and the typical error (0.022 m/s).");
    auto* plot = Control<QCustomPlot>(window, "readinessPlot");
    EXPECT_EQ(plot->graph(0)->data()->size(), 5);
    // Ringed: 16 February (0.98 against 1.00, 1.00, 1.02) and 23 February.
    EXPECT_EQ(plot->graph(2)->data()->size(), 2);
}

TEST_F(HistoryWindowTest, ExportsTheTableAndThePlots) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    Control<QComboBox>(window, "cmbExercise")->setCurrentText("Bench press");
    const QString csv = root.filePath(QStringLiteral("out/sets.csv"));
    QDir().mkpath(root.filePath(QStringLiteral("out")));
    // Answers are handed to the file requests in order: table, then trend picture, then profile
    // document.
    prompts.fileAnswers = {csv, root.filePath(QStringLiteral("out/trend.png")),
                           root.filePath(QStringLiteral("out/profile.pdf"))};
    Control<QPushButton>(window, "btnExportTable")->click();
    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // Date and time become separate columns. For one repetition the best equals the mean and the
    // loss is 0.0. For bench_1, (0.700 − 0.650) / 0.700 gives the 7.1 % loss.
    EXPECT_EQ(table.readAll(),
              "Date;Time;Athlete;Exercise;Load;Reps;BestVelocity;MeanVelocity;"
              "LastRepVelocityLoss;File;Notes;SetType;RPE;RIR;Tags\r\n"
              "2026-01-26;09:15:00;Ann;Bench press;50.0;1;0.720;0.720;0.0;bench_2.csv;;;;;\r\n"
              "2026-01-12;09:15:00;Ann;Bench press;50.0;2;0.700;0.675;7.1;bench_1.csv;"
              "\"paused; sore wrist\";;;;\r\n");

    // The plot button exports the plot of the current tab, index 1 being the trend and index 2 the
    // profile.
    Control<QTabWidget>(window, "tabs")->setCurrentIndex(1);
    Control<QPushButton>(window, "btnExportPlot")->click();
    Control<QTabWidget>(window, "tabs")->setCurrentIndex(2);
    Control<QPushButton>(window, "btnExportPlot")->click();
    const QImage png(root.filePath(QStringLiteral("out/trend.png")));
    EXPECT_FALSE(png.isNull());
    EXPECT_GE(png.width(), 200);
    // A title line stands above the plot: dark text in the top rows.
    bool titled = false;
    // A pixel darker than grey 100 in the top 30 rows is taken as title text.
    for (int y = 0; y < 30 && !titled; ++y)
        for (int x = 0; x < png.width() && !titled; ++x)
            titled = qGray(png.pixel(x, y)) < 100;
    EXPECT_TRUE(titled);
    QFile pdf(root.filePath(QStringLiteral("out/profile.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(prompts.fileRequests.size(), 3u);
    // The file dialog is proposed in the shown athlete's folder.
    EXPECT_EQ(prompts.fileRequests[0].folder, athlete);

    // Saved where it is proposed, in the athlete's folder, the table is no skipped file there.
    prompts.fileAnswers = {athlete + QStringLiteral("/history.csv")};
    Control<QPushButton>(window, "btnExportTable")->click();
    ASSERT_TRUE(QFile::exists(athlete + QStringLiteral("/history.csv")));
    window.ShowAthlete(athlete);
    auto* skipped = Control<QListWidget>(window, "lstSkipped");
    // The exported table sits among Ann's files, yet it must not be counted as a foreign file.
    ASSERT_EQ(skipped->count(), 2);  // the folder's two foreign files, as before
    for (int i = 0; i < skipped->count(); ++i)
        EXPECT_FALSE(skipped->item(i)->text().startsWith("history.csv")) << i;

    // A folder that cannot be written to is told, not ignored.
    prompts.fileAnswers = {root.filePath(QStringLiteral("missing/sets.csv"))};
    Control<QPushButton>(window, "btnExportTable")->click();
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST(HistoryPlotTitle, NamesTheAthleteTheExerciseAndTheDays) {
    SetSummary early, late;
    early.date = {2026, 1, 5, 9, 0, 0};
    late.date = {2026, 1, 19, 18, 0, 0};
    // Sets are passed latest first, yet the days run from the earliest to the latest.
    EXPECT_EQ(PlotTitle("Load-velocity profile", "Ann", "squat", {late, early}),
              "Load-velocity profile: Ann, squat, 2026-01-05 to 2026-01-19");
    // One day is named once, and an empty exercise is left out with its comma.
    EXPECT_EQ(PlotTitle("Best mean velocity", "Ann", "", {late, late}),
              "Best mean velocity: Ann, 2026-01-19");
    // With no athlete, exercise or sets only the plain title remains.
    EXPECT_EQ(PlotTitle("Best mean velocity", "", "", {}), "Best mean velocity");
}

TEST_F(HistoryWindowTest, ChoosingAnotherAthleteReadsTheirFolder) {
    const QString bob = root.filePath(QStringLiteral("program/Team A/Bob"));
    Write(bob, "deadlift.csv", SetFile("02 02 2026", "Deadlift", "140.0", {450, 400}));
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* team = Control<QComboBox>(window, "cmbTeam");
    // Only folders holding athletes are teams; "ini" is left out.
    EXPECT_EQ(team->count(), 1);  // "ini" is no team
    Control<QComboBox>(window, "cmbAthlete")->setCurrentText("Bob");
    // Compared after cleanPath, so separators and "." parts do not decide the match.
    EXPECT_EQ(QDir::cleanPath(window.folder()), QDir::cleanPath(bob));
    auto* table = Control<QTableWidget>(window, "tblSets");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), "Deadlift");
    // Deadlift's published default is 0.15 m/s. The threshold follows the newly shown athlete's
    // exercise.
    EXPECT_EQ(Control<QDoubleSpinBox>(window, "spnThreshold")->value(), 0.15);
    // With nothing skipped the label gives the count alone, with no list after it.
    EXPECT_EQ(Control<QLabel>(window, "lblSkipped")->text(), "1 set");
    EXPECT_EQ(Control<QLabel>(window, "lblThreshold")->text(),
              "In force: 0.15 m/s, published default");
}

}  // namespace
}  // namespace tavrix
