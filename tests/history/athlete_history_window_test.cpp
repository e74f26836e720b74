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
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "history/athlete_history_window.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

using test::Control;

// A repetitions file as the program writes it; only the concentric mean velocities vary.
QByteArray SetFile(const char* date, const char* exercise, const char* load,
                   const std::vector<int>& velocities) {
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

class HistoryWindowTest : public ::testing::Test {
  protected:
    HistoryWindowTest()
        : settings(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {
        athlete = root.filePath(QStringLiteral("program/Team A/Ann"));
        QDir().mkpath(athlete);
        QDir().mkpath(root.filePath(QStringLiteral("program/Team A/Bob")));
        QDir().mkpath(root.filePath(QStringLiteral("program/ini")));
        Write(athlete, "squat_1.csv", SetFile("05 01 2026", "squat", "60.0", {1000, 950, 900}));
        Write(athlete, "squat_2.csv", SetFile("12 01 2026", "squat", "80.0", {800, 780}));
        Write(athlete, "squat_3.csv", SetFile("19 01 2026", "squat", "100.0", {520, 500, 416}));
        Write(athlete, "bench_1.csv", SetFile("12 01 2026", "Bench press", "50.0", {700, 650}));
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
    static void Write(const QString& folder, const char* name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString ProgramFolder() const { return root.filePath(QStringLiteral("program")); }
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

TEST_F(HistoryWindowTest, ListsTheSetsNewestFirstAndNamesTheSkippedFiles) {
    const auto before = Snapshot();
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);

    auto* table = Control<QTableWidget>(window, "tblSets");
    EXPECT_EQ(Column(table, 0),
              (std::vector<QString>{"2026-01-26 09:15", "2026-01-19 09:15", "2026-01-12 09:15",
                                    "2026-01-12 09:15", "2026-01-05 09:15"}));
    const int last = 4;
    EXPECT_EQ(table->item(1, 1)->text(), "squat");
    EXPECT_EQ(table->item(1, 2)->text(), "100.0");
    EXPECT_EQ(table->item(1, 3)->text(), "3");
    EXPECT_EQ(table->item(1, 4)->text(), "0.520");
    EXPECT_EQ(table->item(1, 5)->text(), "0.479");
    EXPECT_EQ(table->item(1, 6)->text(), "20.0");
    EXPECT_EQ(table->item(last, 7)->text(), "squat_1.csv");
    EXPECT_EQ(table->item(3, 8)->text(), "paused; sore wrist");  // from its set file
    EXPECT_EQ(table->item(2, 8)->text(), "");

    EXPECT_EQ(Control<QLabel>(window, "lblSkipped")->text(), "5 sets; 2 files skipped:");
    auto* skipped = Control<QListWidget>(window, "lstSkipped");
    ASSERT_EQ(skipped->count(), 2);
    EXPECT_TRUE(skipped->item(0)->text().startsWith("budget.csv: line 1"));
    EXPECT_EQ(skipped->item(1)->text(), "squat_edited.csv: line 4: field 8 is not a number");

    EXPECT_EQ(Control<QComboBox>(window, "cmbTeam")->currentText(), "Team A");
    EXPECT_EQ(Control<QComboBox>(window, "cmbAthlete")->currentText(), "Ann");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(HistoryWindowTest, FiltersByExerciseAndDates) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* table = Control<QTableWidget>(window, "tblSets");
    Control<QComboBox>(window, "cmbExercise")->setCurrentText("squat");
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"100.0", "80.0", "60.0"}));

    Control<QDateEdit>(window, "dateSince")->setDate(QDate(2026, 1, 6));
    Control<QCheckBox>(window, "chkSince")->setChecked(true);
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"100.0", "80.0"}));
    Control<QDateEdit>(window, "dateUntil")->setDate(QDate(2026, 1, 18));
    Control<QCheckBox>(window, "chkUntil")->setChecked(true);
    EXPECT_EQ(Column(table, 2), (std::vector<QString>{"80.0"}));
    EXPECT_TRUE(Control<QLabel>(window, "lblProfile")->text().contains("not enough loads"));

    Control<QComboBox>(window, "cmbExercise")->setCurrentIndex(0);  // all exercises
    Control<QCheckBox>(window, "chkSince")->setChecked(false);
    EXPECT_EQ(Column(table, 1), (std::vector<QString>{"squat", "Bench press", "squat"}));
}

TEST_F(HistoryWindowTest, TrendHasOneSeriesPerExerciseOrPerLoad) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* plot = Control<QCustomPlot>(window, "trendPlot");
    ASSERT_EQ(plot->graphCount(), 2);
    EXPECT_EQ(plot->graph(0)->name(), "Bench press");
    EXPECT_EQ(plot->graph(1)->data()->size(), 3);
    EXPECT_DOUBLE_EQ(plot->graph(1)->data()->at(2)->value, 0.52);
    Control<QComboBox>(window, "cmbSeries")->setCurrentIndex(1);
    EXPECT_EQ(plot->graphCount(), 4);
    EXPECT_EQ(plot->graph(0)->name(), "Bench press 50.0 kg");
    EXPECT_EQ(plot->graph(0)->data()->size(), 2);
}

TEST_F(HistoryWindowTest, ProfileLineAndStoredThresholds) {
    {
        AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
        window.ShowAthlete(athlete);
        auto* exercise = Control<QComboBox>(window, "cmbProfileExercise");
        auto* threshold = Control<QDoubleSpinBox>(window, "spnThreshold");
        auto* text = Control<QLabel>(window, "lblProfile");
        exercise->setCurrentText("Bench press");
        EXPECT_DOUBLE_EQ(threshold->value(), 0.17);
        EXPECT_EQ(text->text(), "2 sets, 1 load    not enough loads");

        // Squat points (60, 1.0), (80, 0.8), (100, 0.52): slope -0.012, intercept 1.7333.
        exercise->setCurrentText("squat");
        EXPECT_DOUBLE_EQ(threshold->value(), 0.30);
        EXPECT_TRUE(text->text().endsWith("1RM at 0.30 m/s: 119.4 kg"))
            << text->text().toStdString();
        threshold->setValue(0.5);
        EXPECT_TRUE(text->text().endsWith("1RM at 0.50 m/s: 102.8 kg"))
            << text->text().toStdString();
        ASSERT_TRUE(window.shownProfile().oneRm);
        EXPECT_NEAR(*window.shownProfile().oneRm, 102.78, 0.01);
        auto* plot = Control<QCustomPlot>(window, "profilePlot");
        EXPECT_EQ(plot->graph(0)->data()->size(), 3);
    }
    // Another window, later, finds the squat's threshold again and the bench press's default.
    AthleteHistoryWindow again(ProgramFolder(), settings, prompts);
    again.ShowAthlete(athlete);
    auto* exercise = Control<QComboBox>(again, "cmbProfileExercise");
    auto* threshold = Control<QDoubleSpinBox>(again, "spnThreshold");
    exercise->setCurrentText("squat");
    EXPECT_DOUBLE_EQ(threshold->value(), 0.5);
    Control<QPushButton>(again, "btnThresholdDefault")->click();
    EXPECT_DOUBLE_EQ(threshold->value(), 0.30);
}

TEST_F(HistoryWindowTest, ExportsTheTableAndThePlots) {
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    Control<QComboBox>(window, "cmbExercise")->setCurrentText("Bench press");
    const QString csv = root.filePath(QStringLiteral("out/sets.csv"));
    QDir().mkpath(root.filePath(QStringLiteral("out")));
    prompts.fileAnswers = {csv, root.filePath(QStringLiteral("out/trend.png")),
                           root.filePath(QStringLiteral("out/profile.pdf"))};
    Control<QPushButton>(window, "btnExportTable")->click();
    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(),
              "Date;Time;Athlete;Exercise;Load;Reps;BestVelocity;MeanVelocity;"
              "LastRepVelocityLoss;File;Notes\r\n"
              "2026-01-26;09:15:00;Ann;Bench press;50.0;1;0.720;0.720;0.0;bench_2.csv;\r\n"
              "2026-01-12;09:15:00;Ann;Bench press;50.0;2;0.700;0.675;7.1;bench_1.csv;"
              "paused; sore wrist\r\n");

    Control<QTabWidget>(window, "tabs")->setCurrentIndex(1);
    Control<QPushButton>(window, "btnExportPlot")->click();
    Control<QTabWidget>(window, "tabs")->setCurrentIndex(2);
    Control<QPushButton>(window, "btnExportPlot")->click();
    const QImage png(root.filePath(QStringLiteral("out/trend.png")));
    EXPECT_FALSE(png.isNull());
    EXPECT_GE(png.width(), 200);
    QFile pdf(root.filePath(QStringLiteral("out/profile.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_EQ(prompts.fileRequests[0].folder, athlete);

    // A folder that cannot be written to is told, not ignored.
    prompts.fileAnswers = {root.filePath(QStringLiteral("missing/sets.csv"))};
    Control<QPushButton>(window, "btnExportTable")->click();
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(HistoryWindowTest, ChoosingAnotherAthleteReadsTheirFolder) {
    const QString bob = root.filePath(QStringLiteral("program/Team A/Bob"));
    Write(bob, "deadlift.csv", SetFile("02 02 2026", "Deadlift", "140.0", {450, 400}));
    AthleteHistoryWindow window(ProgramFolder(), settings, prompts);
    window.ShowAthlete(athlete);
    auto* team = Control<QComboBox>(window, "cmbTeam");
    EXPECT_EQ(team->count(), 1);  // "ini" is no team
    Control<QComboBox>(window, "cmbAthlete")->setCurrentText("Bob");
    EXPECT_EQ(QDir::cleanPath(window.folder()), QDir::cleanPath(bob));
    auto* table = Control<QTableWidget>(window, "tblSets");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), "Deadlift");
    EXPECT_EQ(Control<QDoubleSpinBox>(window, "spnThreshold")->value(), 0.15);
    EXPECT_EQ(Control<QLabel>(window, "lblSkipped")->text(), "1 set");
}

}  // namespace
}  // namespace tavrix
