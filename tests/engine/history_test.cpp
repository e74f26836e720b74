// Reading sets back from repetitions files, an athlete's folder, and the load-velocity line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/analysis.h"
#include "engine/csv_files.h"
#include "engine/history.h"
#include "engine/load_velocity.h"
#include "engine/repetitions_reader.h"
#include "engine/set_file.h"
#include "engine/set_file_reader.h"

namespace tavrix {
namespace {

namespace fs = std::filesystem;

// A file as the program writes it, the rows taken from repetitions as the values list shows them.
std::string WrittenFile(const std::vector<float>& velocities, const TextLocale& locale,
                        const std::string& exercise = "squat", float load = 82.5f,
                        DateTime when = {2026, 3, 9, 7, 5, 3}) {
    // reps starts with one default record, so the record of row i + 1 sits at reps[i + 1], where
    // the writer finds each row's note.
    std::vector<ValueRow> rows;
    std::vector<RepetitionRecord> reps(1);
    for (std::size_t i = 0; i < velocities.size(); ++i) {
        RepetitionRecord r;
        r.StartTime = 1.25f * static_cast<float>(i);
        r.ConcLasting = 0.61f;
        r.ConcShift = 512.4f;
        // Velocities are in mm/s; the peak is 1.6 times the mean, and every repetition shares the
        // same eccentric figures.
        r.ConcAvgSpeed = velocities[i];
        r.ConcMaxSpeed = velocities[i] * 1.6f;
        r.EccAvgSpeed = -410;
        r.EccShift = -498;
        // The first note carries a semicolon, the field separator, so the reader must keep it as
        // one note.
        r.Note = i == 0 ? "felt; heavy" : "";
        reps.push_back(r);
        rows.push_back(ValueRowOf(static_cast<std::int32_t>(i + 1), r, locale));
    }
    TestParameters test;
    test.AthleteName = "Zo\xEB Ann";
    test.ExerciseId = exercise;
    test.LoadKg = load;
    std::ostringstream out;
    WriteRepetitionsCsv(out, rows, reps, test, when, locale);
    return out.str();
}

TEST(RepetitionsReader, ReadsBackWhatTheProgramWrites) {
    TextLocale comma;
    comma.decimalPoint = ',';
    // The second locale writes decimal commas and another time separator, and the reader must take
    // both.
    comma.timeSeparator = ".";
    for (const TextLocale& locale : {TextLocale::C(), comma}) {
        SCOPED_TRACE(std::string(1, locale.decimalPoint));
        std::string reason;
        // 655.4 reads back as 655: the values list keeps velocities as whole mm/s.
        const auto file = ParseRepetitionsFile(WrittenFile({701, 655.4f, 598}, locale), &reason);
        ASSERT_TRUE(file) << reason;
        EXPECT_EQ(file->athlete, "Zo\xEB Ann");
        EXPECT_EQ(file->exercise, "squat");
        EXPECT_DOUBLE_EQ(file->loadKg, 82.5);
        EXPECT_EQ(file->decimalPoint, locale.decimalPoint);
        const DateTime w = file->written;
        EXPECT_EQ((std::array{w.year, w.month, w.day, w.hour, w.minute, w.second}),
                  (std::array{2026, 3, 9, 7, 5, 3}));
        ASSERT_EQ(file->lines.size(), 3u);
        EXPECT_EQ(file->lines[0].note, "felt; heavy");
        EXPECT_EQ(file->lines[2].number, 3);
        EXPECT_DOUBLE_EQ(file->lines[1].values[kColConcAvgSpeed], 655);
        EXPECT_DOUBLE_EQ(file->lines[1].values[kColStartTime], 1.25);
        EXPECT_DOUBLE_EQ(file->lines[1].values[kColEccShift], -498);
    }
}

TEST(RepetitionsReader, RefusesFilesItDidNotWriteOrThatWereDamaged) {
    const std::string good = WrittenFile({700, 650}, TextLocale::C());
    // row3 is where the first repetition's line begins, the athlete's name being its first field;
    // head is everything before it.
    const std::size_t row3 = good.find("Zo\xEB Ann");
    const std::string head = good.substr(0, row3);
    // Replaces the first occurrence of from at or after at, so a later start reaches the second
    // row instead.
    auto replaced = [&](const std::string& from, const std::string& to, std::size_t at = 0) {
        std::string text = good;
        text.replace(text.find(from, at), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty file"},
        {"samples file", "Tavr01;\r\nTime;Position;Speed;dt\r\n", "line 1"},
        {"spreadsheet export", "a,b,c\r\n1,2,3\r\n", "line 1"},
        {"impossible date", replaced("09 03 2026", "31 02 2026"), "line 1"},
        {"hour out of range", replaced("7:05:3", "25:05:3"), "line 1"},
        {"header renamed", replaced("AVG_Speed", "Mean"), "line 2"},
        {"no repetitions", head, "no repetitions"},
        {"cut off mid-line", good.substr(0, good.size() - 30), "line 4"},
        {"value not a number", replaced("650.00", "fast"), "line 4: field 8"},
        {"load not a number", replaced(";82.5;", ";heavy;"), "line 3: the load"},
        {"row of another set", replaced(";82.5;", ";90.0;", row3 + 10), "line 4: another"},
        {"row taken out", replaced(" 2 ", " 3 "), "line 4: repetition number"},
    };
    // Each damage must be refused with a reason naming its line: the load search from row3 + 10
    // passes the first row's load and changes the second row's, making it a row of another set,
    // and renumbering 2 as 3 leaves a gap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_FALSE(ParseRepetitionsFile(c.text, &reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // Re-saved by an editor as UTF-8 and with LF ends only: still the same set.
    std::string edited = replaced("\xB0", "\xC2\xB0");
    std::erase(edited, '\r');
    std::string reason;
    // Neither the two-byte degree sign nor LF-only line ends stop the reader, and both rows still
    // read.
    const auto file = ParseRepetitionsFile(edited, &reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->lines.size(), 2u);
}

// Hand edits anywhere in a file: every one either reads or is refused with a reason, and
// none reads past the text (the sanitizers watch).
TEST(RepetitionsReader, SurvivesAnEditAtEveryByte) {
    const std::string good = WrittenFile({700, 650}, TextLocale::C());
    int refused = 0;
    // Each byte is replaced in turn by each of ten edits, from deletion to three separators; a
    // parse either fails with a non-empty reason or gives at least one line. Every prefix of the
    // file is parsed too, with no reason pointer, only to catch reads past the end.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (const char* edit : {"", ";", "\n", "\r", "0", ",", "-", " ", "\xFF", ";;;"}) {
            std::string text = good;
            text.replace(i, 1, edit);
            std::string reason;
            const auto file = ParseRepetitionsFile(text, &reason);
            if (!file) {
                ++refused;
                EXPECT_FALSE(reason.empty()) << "edit at " << i;
            } else {
                EXPECT_FALSE(file->lines.empty());
            }
        }
        // Cut off after byte i.
        ParseRepetitionsFile(std::string_view(good).substr(0, i), nullptr);
    }
    // At least one edit must be refused, so the loop cannot pass with a reader that takes
    // anything.
    EXPECT_GT(refused, 0);
}

TEST(SetSummary, BestMeanAndLossOfTheLastRepetition) {
    const auto file =
        ParseRepetitionsFile(WrittenFile({600, 800, 700, 640}, TextLocale::C()), nullptr);
    ASSERT_TRUE(file);
    // From 600, 800, 700 and 640 mm/s: best 0.8 m/s, mean 2740 / 4 = 685 mm/s, and the last loses
    // (800 - 640) / 800 = 20 % against the best.
    const SetSummary s = SummariseSet(*file, "x.csv");
    EXPECT_EQ(s.repetitions, 4);
    EXPECT_DOUBLE_EQ(s.bestVelocity, 0.8);
    EXPECT_DOUBLE_EQ(s.meanVelocity, 0.685);
    EXPECT_NEAR(s.lastVelocityLoss, 20.0, 1e-9);
    EXPECT_EQ(s.path, "x.csv");
}

class HistoryFolder : public ::testing::Test {
  protected:
    HistoryFolder() {
        dir =
            fs::temp_directory_path() /
            ("tavrix-history-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~HistoryFolder() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
    }
    fs::path dir;
};

TEST_F(HistoryFolder, ASetFileGivesTheValidRepetitionsFiguresFromRestToRest) {
    // Three lifts and a re-rack: the partial one and the one the coach excluded stay out.
    SetTracker set;
    // Only mean velocity, range of motion and mass are set; the other figures keep their defaults.
    auto figures = [](double mean, double range) {
        RepetitionFigures f;
        f.meanVelocity = mean;
        f.rangeOfMotion = range;
        f.massKg = 142.5;
        return f;
    };
    set.Add(1, figures(0.70, 500), kInBand, 20);
    set.Add(2, figures(0.90, 505), kInBand, 20);
    set.Add(3, figures(0.60, 498), kInBand, 20);
    set.Add(4, figures(0.20, 150), kBelowBand, 20);
    // Repetition 2 is excluded by hand, and repetition 4 fails the automatic rule on its range of
    // motion, which leaves repetitions 1 and 3 valid.
    set.DecideByHand(2, false, 20);
    Write("squat_c.csv",
          WrittenFile({700, 900, 600, 200}, TextLocale::C(), "squat", 100, {2026, 3, 1, 9, 0, 0}));
    std::string error;
    TextLocale comma;
    comma.decimalPoint = ',';
    // The notes hold a semicolon and a line break, and the set file is written with decimal
    // commas.
    ASSERT_TRUE(
        SaveSetCsv((dir / "squat_c_set.csv").string(), set, "belt;\r\nwraps", comma, &error))
        << error;

    const auto back = ReadSetFile((dir / "squat_c_set.csv").string());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasRestToRest);
    EXPECT_EQ(back->notes, "belt;  wraps");  // one quoted field, on one line
    ASSERT_EQ(back->rows.size(), 4u);
    EXPECT_EQ(back->rows[1].validByHand, std::optional<bool>(false));
    EXPECT_FALSE(back->rows[1].valid);
    EXPECT_TRUE(back->rows[1].autoValid);             // the rule alone would count it
    EXPECT_DOUBLE_EQ(back->rows[2].bestSoFar, 0.70);  // the excluded 0.90 is no best
    EXPECT_FALSE(back->rows[3].valid);                // 150 mm against 505: under 70 %
    EXPECT_EQ(back->rows[3].validByHand, std::nullopt);
    EXPECT_DOUBLE_EQ(back->rows[2].figures.rangeOfMotion, 498);
    EXPECT_DOUBLE_EQ(back->rows[0].figures.massKg, 142.5);

    History h;
    // The folder summary takes its figures from the set file: 2 valid repetitions, best 0.70, mean
    // (0.70 + 0.60) / 2 = 0.65, loss (0.70 - 0.60) / 0.70 = 14.3 %.
    ASSERT_TRUE(ReadHistoryFolder(dir.string(), &h, &error)) << error;
    ASSERT_EQ(h.sets.size(), 1u);
    const SetSummary& s = h.sets[0];
    EXPECT_TRUE(s.fromSetFile);
    EXPECT_EQ(s.repetitions, 2);
    EXPECT_NEAR(s.bestVelocity, 0.70, 1e-9);
    EXPECT_NEAR(s.meanVelocity, 0.65, 1e-9);
    // As the set line wrote it, to its one decimal.
    EXPECT_NEAR(s.lastVelocityLoss, 100 * 0.1 / 0.7, 0.05);
    EXPECT_EQ(s.notes, "belt;  wraps");
}

TEST_F(HistoryFolder, TakesTheSetsNewestFirstAndSaysWhichFilesItSkipped) {
    // Sets come out newest first by the date written inside each file, not by file name: squat_b
    // (1 Feb), bench (20 Jan), squat_a (5 Jan). The .CSV extension is taken in either case.
    Write("squat_a.csv", WrittenFile({700}, TextLocale::C(), "squat", 80, {2026, 1, 5, 9, 0, 0}));
    Write("squat_b.csv", WrittenFile({600}, TextLocale::C(), "squat", 100, {2026, 2, 1, 9, 0, 0}));
    Write("bench.CSV", WrittenFile({500}, TextLocale::C(), "bench", 60, {2026, 1, 20, 18, 0, 0}));
    Write("squat_b_set.csv",
          "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
          "VelocityLoss;CutOff;Notes\r\n1;0.600;0.650;0.950;588.6;1200.0;0.0;0\r\n"
          "Set;0.600;0.650;0.950;588.6;1200.0;0.0;0;new belt; felt fast\r\n");
    Write("2026  Feb 01  9:00:0.csv", "Tavr01;\r\nTime;Position;Speed;dt\r\n");
    Write("notes.txt", "not a csv file");
    Write("budget.csv", "Month;Euro\r\nJan;12\r\n");
    Write("lonely_set.csv", "a set file without its repetitions file\r\n");
    fs::create_directory(dir / "old.csv");
    const auto before = fs::last_write_time(dir / "squat_a.csv");

    History h;
    std::string error;
    // The samples file, the .txt file and the folder named old.csv are passed over without a skip
    // entry; only budget.csv and lonely_set.csv are reported.
    ASSERT_TRUE(ReadHistoryFolder(dir.string(), &h, &error)) << error;
    ASSERT_EQ(h.sets.size(), 3u);
    EXPECT_EQ(h.sets[0].loadKg, 100);
    EXPECT_EQ(h.sets[1].exercise, "bench");
    EXPECT_EQ(h.sets[2].loadKg, 80);
    EXPECT_EQ(h.companionFiles, 1);
    EXPECT_TRUE(h.sets[0].hasSetFile);
    // The Set line's unquoted notes run to the end of the line, semicolon included.
    EXPECT_EQ(h.sets[0].notes, "new belt; felt fast");
    EXPECT_FALSE(h.sets[0].fromSetFile);  // an older set file: figures from the repetitions
    EXPECT_FALSE(h.sets[2].hasSetFile);
    ASSERT_EQ(h.skipped.size(), 2u);
    EXPECT_EQ(fs::path(h.skipped[0].path).filename(), "budget.csv");
    EXPECT_EQ(h.skipped[0].reason, "line 1: not the date and time of a repetitions file");
    EXPECT_EQ(fs::path(h.skipped[1].path).filename(), "lonely_set.csv");
    // Reading the folder leaves the files' modification times as they were.
    EXPECT_EQ(fs::last_write_time(dir / "squat_a.csv"), before);

    EXPECT_FALSE(ReadHistoryFolder((dir / "missing").string(), &h, &error));
    EXPECT_FALSE(error.empty());
}

// The repetitions file keeps whole mm/s: 420 and 350 give a loss of 16.7 % and a mean of 0.385
// worked out again, where the panel showed 16.6 % and 0.386 from the unrounded velocities its
// set file holds. The history shows the set file's figures, and falls back to the repetitions
// file only when the set file cannot give them.
TEST_F(HistoryFolder, ASetFileBesideTheRepetitionsGivesTheFiguresThePanelShowed) {
    const std::string header =
        "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
        "CutOff;Notes";
    const struct {
        const char* name;
        std::string setFile;  // empty: none
        double best, mean, loss;
    } cases[] = {
        {"none", "", 0.420, 0.385, 100.0 * 70 / 420},
        {"point",
         header + "\r\n1;0.420;0.450;0.800;330.0;600.0;0.0;0;\r\n"
                  "2;0.351;0.380;0.700;276.0;520.0;16.6;0;\r\n"
                  "Set;0.386;0.415;0.800;303.0;600.0;16.6;0;belt\r\n",
         0.420, 0.386, 16.6},
        {"comma, columns added after the notes, an excluded repetition",
         header + ";Valid;RPE\r\n1;0,430;0,450;0,800;330,0;600,0;0,0;0;;0;\r\n"
                  "2;0,420;0,450;0,800;330,0;600,0;0,0;0;;1;\r\n"
                  "3;0,351;0,380;0,700;276,0;520,0;16,6;0;;1;\r\n"
                  "Set;0,386;0,415;0,800;303,0;600,0;16,6;0;\"a; b\";;8\r\n",
         0.420, 0.386, 16.6},
        {"no set line", header + "\r\n1;0.420;0.450;0.800;330.0;600.0;0.0;0;\r\n", 0.420, 0.385,
         100.0 * 70 / 420},
        {"damaged figure",
         header + "\r\n1;0.420;0.450;0.800;330.0;600.0;0.0;0;\r\nSet;fast;0.415;0.800;303.0;"
                  "600.0;16.6;0;\r\n",
         0.420, 0.385, 100.0 * 70 / 420},
        {"not a set file", "Month;Euro\r\nSet;12\r\n", 0.420, 0.385, 100.0 * 70 / 420},
    };
    // Without a usable set file the figures come from the repetitions file: best 420, mean (420 +
    // 350) / 2 = 385 mm/s, loss 70 / 420 = 16.67 %. With a set line they come from it, and in the
    // comma case the first repetition, marked Valid 0, is left out, so the best is still 0.420 and
    // two repetitions are counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, so no case reads a set file left by an earlier one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("squat.csv", WrittenFile({420, 350}, TextLocale::C()));
        if (!c.setFile.empty())
            Write("squat_set.csv", c.setFile);
        History h;
        std::string error;
        ASSERT_TRUE(ReadHistoryFolder(dir.string(), &h, &error)) << error;
        ASSERT_EQ(h.sets.size(), 1u);
        EXPECT_EQ(h.sets[0].repetitions, 2);
        EXPECT_DOUBLE_EQ(h.sets[0].bestVelocity, c.best);
        EXPECT_NEAR(h.sets[0].meanVelocity, c.mean, 1e-12);
        EXPECT_NEAR(h.sets[0].lastVelocityLoss, c.loss, 1e-12);
    }
}

TEST(LoadVelocity, LeastSquaresLine) {
    // Worked by hand: means (1, 2), Sxx 2, Sxy 1, Syy 2.
    auto fit = FitLine({{0, 1}, {1, 3}, {2, 2}});
    ASSERT_TRUE(fit);
    // Slope Sxy / Sxx = 0.5, intercept 2 - 0.5 × 1 = 1.5, and r² = Sxy² / (Sxx × Syy) = 1 / 4.
    EXPECT_DOUBLE_EQ(fit->slope, 0.5);
    EXPECT_DOUBLE_EQ(fit->intercept, 1.5);
    EXPECT_DOUBLE_EQ(fit->r2, 0.25);
    EXPECT_FALSE(LoadForVelocity(*fit, 0.3, nullptr));  // the line does not fall

    // A line needs at least two distinct loads: one point, or two points at the same load, gives
    // no fit.
    EXPECT_FALSE(FitLine({{80, 0.6}}));
    EXPECT_FALSE(FitLine({{80, 0.6}, {80, 0.7}}));
    fit = FitLine({{60, 0.9}, {100, 0.5}});
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->r2, 1);
    // The two points give slope -0.01 and intercept 1.5, so velocity 0.3 is reached at (1.5 - 0.3)
    // / 0.01 = 120 kg.
    EXPECT_NEAR(LoadForVelocity(*fit, 0.3, nullptr)->loadKg, 120, 1e-9);
}

TEST(LoadVelocity, OnePointALoadFromTheBestSet) {
    auto set = [](const char* exercise, double load, double best) {
        SetSummary s;
        s.exercise = exercise;
        s.loadKg = load;
        s.bestVelocity = best;
        return s;
    };
    const std::vector<SetSummary> sets = {set("squat", 60, 0.95),     set("squat", 60, 1.0),
                                          set("bench", 40, 0.8),      set("squat", 100, 0.6),
                                          set("squat", 100.04, 0.55), set("bench", 40, 0.9)};
    // ExercisesOf gives each exercise once, in sorted order.
    EXPECT_EQ(ExercisesOf(sets), (std::vector<std::string>{"bench", "squat"}));
    // Each load becomes one point at its best velocity, and 100.04 kg joins 100 kg: 1.0 at 60 kg
    // and 0.6 at 100 kg. The line through them falls 0.01 per kg from 1.6, so 0.3 m/s gives (1.6 -
    // 0.3) / 0.01 = 130 kg.
    const ExerciseProfile squat = ProfileOf("squat", sets, 0.3, {SessionChoice::All, {}});
    EXPECT_EQ(squat.sets, 4);
    ASSERT_EQ(squat.points.size(), 2u);
    EXPECT_DOUBLE_EQ(squat.points[0].velocity, 1.0);
    EXPECT_DOUBLE_EQ(squat.points[1].velocity, 0.6);
    ASSERT_TRUE(squat.oneRm);
    EXPECT_NEAR(squat.oneRm->loadKg, 130, 1e-9);
    const ExerciseProfile bench = ProfileOf("bench", sets, 0.17, {SessionChoice::All, {}});
    EXPECT_EQ(bench.sets, 2);
    // Both bench sets are at 40 kg, a single point, so there is neither a line nor a load.
    EXPECT_FALSE(bench.fit);
    EXPECT_FALSE(bench.oneRm);
}

TEST(Dates, IsoDatesAndDayLimits) {
    DateTime d;
    // 2024 is a leap year, so 29 February is accepted and 2023's is not; the format needs a
    // four-digit year and two-digit month and day.
    EXPECT_TRUE(ParseIsoDate("2024-02-29", &d));
    EXPECT_EQ(d.day, 29);
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-0x"})
        EXPECT_FALSE(ParseIsoDate(bad, &d)) << bad;
    EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
    // DayNumber counts days from 1 January 1970, and 2000 being a leap year puts two days between
    // 28 February and 1 March.
    EXPECT_EQ(DayNumber({2000, 3, 1}) - DayNumber({2000, 2, 28}), 2);

    DateLimits limits;
    limits.hasSince = limits.hasUntil = true;
    limits.since = {2026, 1, 10};
    limits.until = {2026, 1, 20};
    // Both limits cover whole days and are inclusive: the first second of the since day and the
    // last of the until day are admitted, one second outside either is not.
    EXPECT_TRUE(limits.Admits({2026, 1, 10, 0, 0, 0}));
    EXPECT_TRUE(limits.Admits({2026, 1, 20, 23, 59, 59}));
    EXPECT_FALSE(limits.Admits({2026, 1, 9, 23, 59, 59}));
    EXPECT_FALSE(limits.Admits({2026, 1, 21, 0, 0, 0}));
}

}  // namespace
}  // namespace tavrix
