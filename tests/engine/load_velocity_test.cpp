// The load-velocity profile: its prediction intervals against a computation of their own, the
// session it comes from, the thresholds by exact name, and what the coach says of a set.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/history.h"
#include "engine/insight.h"
#include "engine/load_velocity.h"
#include "engine/readiness.h"
#include "engine/set_annotation.h"
#include "engine/set_file.h"
#include "engine/student_t.h"

namespace tavrix {
namespace {

namespace fs = std::filesystem;

// Two-sided 95 % points of Student's t, as printed in statistics tables.
const std::map<int, double> kTTable = {{1, 12.706}, {2, 4.303},  {3, 3.182},  {4, 2.776},
                                       {5, 2.571},  {6, 2.447},  {7, 2.365},  {8, 2.306},
                                       {10, 2.228}, {15, 2.131}, {20, 2.086}, {30, 2.042}};

TEST(StudentT, QuantilesMatchThePrintedTable) {
    for (const auto& [degrees, t] : kTTable) {
        EXPECT_NEAR(StudentTQuantile(0.975, degrees), t, 5e-4) << degrees;
        EXPECT_NEAR(StudentTCdf(t, degrees), 0.975, 1e-4) << degrees;
    }
    EXPECT_NEAR(StudentTQuantile(0.025, 4), -2.776, 5e-4);
    EXPECT_NEAR(StudentTQuantile(0.975, 1000), 1.962, 1e-3);
}

// The prediction interval worked out apart from the program: the line from the textbook sums,
// t from the table above, and the band's crossings of the velocity found by bisection on the
// band itself rather than by solving its quadratic.
struct Independent {
    double load = 0;
    std::optional<double> low, high;
};

Independent IndependentInterval(const std::vector<LoadPoint>& pts, double velocity) {
    const double n = static_cast<double>(pts.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const LoadPoint& p : pts) {
        sx += p.loadKg;
        sy += p.velocity;
        sxx += p.loadKg * p.loadKg;
        sxy += p.loadKg * p.velocity;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    double sse = 0;
    for (const LoadPoint& p : pts)
        sse += std::pow(p.velocity - intercept - slope * p.loadKg, 2);
    const double s = std::sqrt(sse / (n - 2));
    const double t = kTTable.at(static_cast<int>(pts.size()) - 2);
    const double meanX = sx / n, ssx = sxx - sx * sx / n;
    auto half = [&](double x) {
        return t * s * std::sqrt(1 + 1 / n + (x - meanX) * (x - meanX) / ssx);
    };
    Independent r;
    r.load = (velocity - intercept) / slope;
    // Upper edge crosses the velocity beyond the estimate, lower edge before it.
    auto bisect = [&](auto above, double from, double to) -> std::optional<double> {
        if (above(from) == above(to))
            return std::nullopt;
        for (int i = 0; i < 200; ++i) {
            const double mid = (from + to) / 2;
            (above(mid) == above(from) ? from : to) = mid;
        }
        return (from + to) / 2;
    };
    r.high = bisect([&](double x) { return intercept + slope * x + half(x) > velocity; }, r.load,
                    r.load + 1e4);
    r.low = bisect([&](double x) { return intercept + slope * x - half(x) > velocity; }, 0, r.load);
    return r;
}

TEST(PredictionInterval, AgreesWithAnIndependentComputation) {
    const struct {
        const char* what;
        std::vector<LoadPoint> points;
        double velocity;
    } cases[] = {
        {"three points", {{60, 1.00}, {80, 0.79}, {100, 0.61}}, 0.30},
        {"five points", {{40, 1.21}, {60, 0.98}, {80, 0.80}, {100, 0.57}, {120, 0.44}}, 0.30},
        {"bench press to 0.17", {{30, 1.10}, {40, 0.93}, {50, 0.79}, {55, 0.66}, {60, 0.60}}, 0.17},
        {"target inside the loads", {{40, 1.21}, {60, 0.98}, {80, 0.80}, {100, 0.57}}, 0.80},
        {"twelve points",
         {{20, 1.4},
          {30, 1.33},
          {40, 1.22},
          {50, 1.1},
          {60, 1.03},
          {70, 0.9},
          {80, 0.85},
          {90, 0.7},
          {100, 0.66},
          {110, 0.52},
          {120, 0.47},
          {130, 0.35}},
         0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fit = FitLine(c.points);
        ASSERT_TRUE(fit);
        std::string reason;
        const auto ours = LoadForVelocity(*fit, c.velocity, &reason);
        ASSERT_TRUE(ours) << reason;
        const Independent theirs = IndependentInterval(c.points, c.velocity);
        EXPECT_NEAR(ours->loadKg, theirs.load, 1e-6);
        ASSERT_TRUE(theirs.low && theirs.high);
        ASSERT_TRUE(ours->low && ours->high) << ours->noInterval;
        // The table's t has three decimals: the limits agree to well under a tenth of a kilo.
        EXPECT_NEAR(*ours->low, *theirs.low, 0.05);
        EXPECT_NEAR(*ours->high, *theirs.high, 0.05);
        EXPECT_LT(*ours->low, ours->loadKg);
        EXPECT_GT(*ours->high, ours->loadKg);
    }
}

TEST(PredictionInterval, SaysWhyThereIsNone) {
    std::string reason;
    // Two loads: a line, a load, but no band.
    auto fit = FitLine({{60, 0.9}, {100, 0.5}});
    auto estimate = LoadForVelocity(*fit, 0.3, &reason);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(estimate->loadKg, 120, 1e-9);
    EXPECT_FALSE(estimate->low);
    EXPECT_EQ(estimate->noInterval, kFewerThanThreeLoads);

    // Scattered points whose band widens faster than the line falls: it never closes around
    // the threshold, and the independent bisection finds no upper crossing either.
    const std::vector<LoadPoint> scattered = {{60, 0.95}, {70, 0.70}, {80, 0.85}};
    fit = FitLine(scattered);
    estimate = LoadForVelocity(*fit, 0.3, &reason);
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->noInterval, kBandNeverMeets);
    EXPECT_FALSE(IndependentInterval(scattered, 0.3).high);

    // A flat line reaches no threshold; neither does a rising one.
    fit = FitLine({{60, 0.8}, {80, 0.8}, {100, 0.8}});
    EXPECT_FALSE(LoadForVelocity(*fit, 0.3, &reason));
    EXPECT_EQ(reason, kLineDoesNotFall);
    fit = FitLine({{0, 1}, {1, 3}, {2, 2}});
    EXPECT_FALSE(LoadForVelocity(*fit, 0.3, &reason));
    // A threshold above the line's empty bar is met at no load.
    fit = FitLine({{60, 0.9}, {100, 0.5}});
    EXPECT_FALSE(LoadForVelocity(*fit, 1.6, &reason));
    EXPECT_EQ(reason, kNoPositiveLoad);
}

// The bench press velocities at each %1RM of González-Badillo and Sánchez-Medina (2010), for a
// lifter of 100 kg: a profile from an incremental test up to 90 % holds the true 1RM in its
// interval. (The published curve bends a little; a line through 40-80 % alone reads the 1RM
// about 2 kg low with a band too narrow to reach 100 kg, which is why the profile warns when the
// heaviest load is far below the estimate.)
TEST(PredictionInterval, PublishedBenchPressTableHoldsItsOneRm) {
    const std::map<int, double> mpv = {{40, 1.15}, {45, 1.06}, {50, 0.97}, {55, 0.89},
                                       {60, 0.80}, {65, 0.72}, {70, 0.64}, {75, 0.56},
                                       {80, 0.48}, {85, 0.41}, {90, 0.33}};
    for (int top : {85, 90}) {
        SCOPED_TRACE(top);
        std::vector<SetSummary> sets;
        for (const auto& [pct, v] : mpv) {
            if (pct > top)
                continue;
            SetSummary s;
            s.exercise = "Bench press";
            s.date = {2026, 3, 9, 18, 0, pct};
            s.loadKg = pct;
            s.bestVelocity = v;
            sets.push_back(s);
        }
        const ExerciseProfile p =
            ProfileOf("Bench press", sets, DefaultMinimumVelocity("Bench press"));
        ASSERT_TRUE(p.oneRm);
        ASSERT_TRUE(p.oneRm->low && p.oneRm->high) << p.oneRm->noInterval;
        EXPECT_LE(*p.oneRm->low, 100.0);
        EXPECT_GE(*p.oneRm->high, 100.0);
        EXPECT_NEAR(p.oneRm->loadKg, 100.0, 5.0);
        EXPECT_FALSE(p.extrapolated);
    }
}

TEST(Thresholds, OnlyExactNamesHaveADefault) {
    const struct {
        const char* exercise;
        std::optional<double> mvt;
    } cases[] = {{"Bench press", 0.17},
                 {"BENCH PRESS", 0.17},
                 {" bench  press ", 0.17},
                 {"squat", 0.30},
                 {"Back Squat", 0.30},
                 {"full squat", 0.30},
                 {"Deadlift", 0.15},
                 {"Bench Pull", std::nullopt},
                 {"Incline Bench Press", std::nullopt},
                 {"Romanian Deadlift", std::nullopt},
                 {"Leg Press", std::nullopt},
                 {"Bench", std::nullopt},
                 {"Squat jump", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMinimumVelocity(c.exercise), c.mvt) << '"' << c.exercise << '"';

    // An exercise without a threshold keeps its line and says why it has no 1RM.
    std::vector<SetSummary> sets;
    for (double load : {40.0, 50.0, 60.0}) {
        SetSummary s;
        s.exercise = "Bench Pull";
        s.loadKg = load;
        s.bestVelocity = 1.6 - load / 60;
        sets.push_back(s);
    }
    const ExerciseProfile p = ProfileOf("Bench Pull", sets, DefaultMinimumVelocity("Bench Pull"));
    EXPECT_TRUE(p.fit);
    EXPECT_FALSE(p.oneRm);
    EXPECT_EQ(p.oneRmNote, kNoThreshold);
}

// An athlete's folder over several days, with set files that type some sets.
class SessionFolder : public ::testing::Test {
  protected:
    SessionFolder() {
        dir = fs::temp_directory_path() /
              ("tavrix-sessions-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SessionFolder() override { fs::remove_all(dir); }

    // One set of one repetition at `velocity` m/s, and its set file when `type` is given.
    void Set(const std::string& name, int day, int hour, double load, double velocity,
             const char* type = nullptr) {
        char date[32];
        std::snprintf(date, sizeof date, "%02d 03 2026;%d:00:0;", day, hour);
        char line[256];
        std::snprintf(line, sizeof line,
                      "Ann;squat;%.1f; 1 ;1.00;0.80;500.00;%.2f;900.00;0.40;250.00;1.10;-500.00;"
                      "-450.00;-700.00;0.60;250.00;;\r\n",
                      load, velocity * 1000);
        std::ofstream(dir / (name + ".csv"), std::ios::binary)
            << date << "\r\n"
            << "Name;Test;Load;N\xB0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
               "ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
               "ShiftOnMaxSpeed;NOTE;\r\n"
            << line;
        if (type) {
            // The set file's figures are the set's own: the history takes them over the
            // repetitions file's.
            char mean[16];
            std::snprintf(mean, sizeof mean, "%.3f", velocity);
            std::ofstream(dir / (name + "_set.csv"), std::ios::binary)
                << "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
                   "VelocityLoss;CutOff;Notes;SetType;RPE;RIR;Tags\r\n"
                << "1;" << mean << ";0.550;0.900;400.0;800.0;0.0;0\r\n"
                << "Set;" << mean << ";0.550;0.900;400.0;800.0;0.0;0;\"belt; wraps\";" << type
                << ";8.5;;Felt GOOD\r\n";
        }
    }
    std::vector<SetSummary> Read() {
        History h;
        std::string error;
        EXPECT_TRUE(ReadHistoryFolder(dir.string(), &h, &error)) << error;
        for (const SkippedFile& s : h.skipped)
            ADD_FAILURE() << s.path << ": " << s.reason;
        return h.sets;
    }
    fs::path dir;
};

TEST_F(SessionFolder, TheLatestDayWithThreeLoadsIsTheDefault) {
    // 2 March: five loads, the strong day. 9 March: three loads, tired. 12 March: two loads.
    const double march2[][2] = {{60, 1.10}, {80, 0.92}, {100, 0.74}, {120, 0.55}, {140, 0.38}};
    for (int i = 0; i < 5; ++i)
        Set("a" + std::to_string(i), 2, 9 + i, march2[i][0], march2[i][1]);
    Set("b0", 9, 9, 60, 1.00);
    Set("b1", 9, 10, 80, 0.83);
    Set("b2", 9, 11, 100, 0.64);
    Set("b3", 9, 12, 100, 0.62);
    Set("c0", 12, 9, 60, 1.05);
    Set("c1", 12, 10, 90, 0.70);
    const std::vector<SetSummary> sets = Read();
    ASSERT_EQ(sets.size(), 11u);

    const ExerciseProfile latest = ProfileOf("squat", sets, 0.30);
    EXPECT_EQ(SessionText(latest), "2026-03-09");
    EXPECT_EQ(latest.sets, 4);
    EXPECT_EQ(latest.points.size(), 3u);
    EXPECT_DOUBLE_EQ(latest.points[2].velocity, 0.64);  // the best at 100 kg that day
    EXPECT_EQ(fs::path(latest.setPaths.front()).filename(), "b3.csv");
    EXPECT_FALSE(latest.testSetsOnly);

    SessionChoice day;
    ASSERT_TRUE(ParseSessionChoice("2026-03-02", &day));
    const ExerciseProfile strong = ProfileOf("squat", sets, 0.30, day);
    EXPECT_EQ(strong.points.size(), 5u);
    ASSERT_TRUE(strong.oneRm && latest.oneRm);
    EXPECT_GT(strong.oneRm->loadKg, latest.oneRm->loadKg + 10);  // a tired day reads lower

    SessionChoice all;
    ASSERT_TRUE(ParseSessionChoice("all", &all));
    const ExerciseProfile pooled = ProfileOf("squat", sets, 0.30, all);
    EXPECT_EQ(SessionText(pooled), "all");
    EXPECT_EQ(pooled.sets, 11);
    EXPECT_EQ(pooled.points.size(), 6u);  // 60, 80, 90, 100, 120, 140
    EXPECT_DOUBLE_EQ(pooled.points[0].velocity, 1.10);

    EXPECT_EQ(ProfileDays("squat", sets).size(), 2u);
    SessionChoice bad;
    for (const char* text : {"", "Latest", "2026-02-30", "yesterday"})
        EXPECT_FALSE(ParseSessionChoice(text, &bad)) << text;

    // A day that does not hold the exercise gives an empty profile, not another day's.
    ASSERT_TRUE(ParseSessionChoice("2026-03-05", &day));
    const ExerciseProfile none = ProfileOf("squat", sets, 0.30, day);
    EXPECT_EQ(none.sets, 0);
    EXPECT_FALSE(none.fit);
    EXPECT_EQ(none.oneRmNote, kNotEnoughLoads);
}

TEST_F(SessionFolder, TestSetsOfTheDayAreTakenWhenTheyHoldThreeLoads) {
    Set("w0", 9, 8, 40, 1.30, "warm-up");
    Set("t0", 9, 9, 60, 1.00, "test");
    Set("t1", 9, 10, 80, 0.82, "TEST");
    Set("t2", 9, 11, 100, 0.63, "test");
    Set("k0", 9, 12, 80, 0.90, "work");  // faster than the test at 80 kg, but not a test
    const std::vector<SetSummary> sets = Read();
    ASSERT_EQ(sets.size(), 5u);
    EXPECT_EQ(sets.back().annotation.type, SetType::WarmUp);
    EXPECT_EQ(sets.back().notes, "belt; wraps");
    EXPECT_EQ(sets.back().annotation.rpe, 8.5);
    EXPECT_TRUE(sets.back().annotation.HasTag("good"));

    const ExerciseProfile p = ProfileOf("squat", sets, 0.30);
    EXPECT_TRUE(p.testSetsOnly);
    EXPECT_EQ(p.sets, 3);
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_DOUBLE_EQ(p.points[1].velocity, 0.82);

    // With two test loads only, the whole day.
    fs::remove(dir / "t2_set.csv");
    const ExerciseProfile whole = ProfileOf("squat", Read(), 0.30);
    EXPECT_FALSE(whole.testSetsOnly);
    EXPECT_EQ(whole.sets, 5);
    EXPECT_EQ(whole.points.size(), 4u);
}

TEST(Profile, ExtrapolationAndTargets) {
    auto set = [](double load, double v) {
        SetSummary s;
        s.exercise = "squat";
        s.loadKg = load;
        s.bestVelocity = v;
        return s;
    };
    // Light loads only. By hand: means 55 kg and 0.85 m/s, Sxx 500, Sxy -5.2, so the line is
    // v = 1.422 - 0.0104 L and reaches 0.30 m/s at 107.9 kg.
    const std::vector<SetSummary> light = {set(40, 1.01), set(50, 0.89), set(60, 0.81),
                                           set(70, 0.69)};
    ExerciseProfile p = ProfileOf("squat", light, 0.30);
    ASSERT_TRUE(p.oneRm);
    EXPECT_NEAR(p.oneRm->loadKg, 1.122 / 0.0104, 1e-9);
    EXPECT_TRUE(p.extrapolated);  // 70 kg is under 80 % of 107.9 kg
    const auto at80 = p.LoadFor(0.80, nullptr);
    ASSERT_TRUE(at80 && at80->low && at80->high);
    EXPECT_NEAR(at80->loadKg, 0.622 / 0.0104, 1e-9);
    const auto pct = p.PercentOfOneRm(0.80);
    ASSERT_TRUE(pct);
    EXPECT_NEAR(*pct, at80->loadKg / p.oneRm->loadKg * 100, 1e-9);
    EXPECT_EQ(p.PercentOfOneRm(5.0), 0.0);

    TextLocale comma;
    comma.decimalPoint = ',';
    const std::string text = TargetText(p, 0.80, 0.80, comma, "-");
    EXPECT_EQ(text.rfind("for 0,80 m/s: 60 kg (", 0), 0u) << text;
    const std::string zone = TargetText(p, 1.00, 0.75, TextLocale::C(), "-");
    EXPECT_EQ(zone.rfind("for 0.75-1.00 m/s: 41-65 kg (", 0), 0u) << zone;
    EXPECT_EQ(OneRmText(p, TextLocale::C(), "-").rfind("1RM 108 kg (", 0), 0u)
        << OneRmText(p, TextLocale::C(), "-");

    const std::vector<SetSummary> heavy = {set(40, 1.0), set(70, 0.7), set(100, 0.4)};
    p = ProfileOf("squat", heavy, 0.30);
    ASSERT_TRUE(p.oneRm);
    EXPECT_NEAR(p.oneRm->loadKg, 110, 1e-6);
    EXPECT_FALSE(p.extrapolated);
    // A perfect line has a band of no width.
    ASSERT_TRUE(p.oneRm->low);
    EXPECT_NEAR(*p.oneRm->low, 110, 1e-6);
    EXPECT_EQ(OneRmText(p, TextLocale::C(), "-"), "1RM 110 kg (110-110)");
}

TEST(SetAnnotations, FieldsKeepTheirColumns) {
    const std::vector<std::string> fields = {"Set", "0.5", "a;b", "say \"hi\"", "", "x"};
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? ";" : "") + QuoteField(fields[i]);
    EXPECT_EQ(line, "Set;0.5;\"a;b\";\"say \"\"hi\"\"\";;x");
    EXPECT_EQ(SplitFields(line), fields);
    EXPECT_EQ(SplitFields("\"unclosed;x"), (std::vector<std::string>{"unclosed;x"}));
    EXPECT_EQ(SplitFields(""), (std::vector<std::string>{""}));
}

TEST(SetAnnotations, AnnotatingASetFileKeepsEveryOtherColumn) {
    SetTracker set;
    set.Add(1, {0.6125, 0.7004, 1.2, 400, 1200}, kInBand, 20);
    set.Add(2, {0.55, 0.6, 1.1, 380, 1100}, kInBand, 20);
    TextLocale comma;
    comma.decimalPoint = ',';
    std::ostringstream written;
    WriteSetCsv(written, set, "new belt; felt \"fast\"\nsecond line", comma);
    // A column another part of the program adds after the notes must survive.
    std::string text = written.str();
    text.insert(text.find("\r\n"), ";Station");
    text.insert(text.rfind("\r\n"), ";rack 2");

    SetAnnotation a;
    a.type = SetType::Test;
    a.rpe = 7.5;
    a.tags = "  heavy;  day\r\nbelt ";
    std::string reason;
    auto once = AnnotateSetFileText(text, a, &reason);
    ASSERT_TRUE(once) << reason;
    const auto line = ParseSetFileLine(*once, &reason);
    ASSERT_TRUE(line) << reason;
    EXPECT_EQ(line->Field("Notes"), "new belt; felt \"fast\" second line");
    EXPECT_EQ(line->Field("Station"), "rack 2");
    EXPECT_EQ(line->Field("MeanVelocity"), "0,581");
    EXPECT_EQ(line->Field("SetType"), "test");
    EXPECT_EQ(line->Field("RPE"), "7,5");
    EXPECT_EQ(line->Field("RIR"), "");
    EXPECT_EQ(line->Field("Tags"), "heavy; day belt");
    EXPECT_EQ(AnnotationOf(*line).tags, "heavy; day belt");
    // The repetition lines are untouched.
    const std::string firstRow =
        text.substr(text.find("\r\n1;"), text.find("\r\n2;") - text.find("\r\n1;"));
    EXPECT_NE(once->find("\r\n1;0,613;0,700;1,200;400,0;1200,0;0,0;0;"), std::string::npos);
    EXPECT_NE(once->find(firstRow + "\r\n2;"), std::string::npos);

    // Again, other figures: the columns are replaced, not added twice.
    a = {};
    a.type = SetType::WarmUp;
    a.rir = 3;
    auto twice = AnnotateSetFileText(*once, a, &reason);
    ASSERT_TRUE(twice);
    const auto again = ParseSetFileLine(*twice, &reason);
    EXPECT_EQ(again->header.size(), line->header.size());
    EXPECT_EQ(AnnotationOf(*again), a);

    EXPECT_FALSE(AnnotateSetFileText("Month;Euro\r\nJan;12\r\n", a, &reason));
    EXPECT_FALSE(AnnotateSetFileText("Rep;MeanVelocity\r\n1;0.5\r\n", a, &reason));
    EXPECT_EQ(reason, "no set line");
}

TEST(SetAnnotations, ReadsOldFilesAndRefusesNonsense) {
    // Notes written with a ";" before they were quoted, in a file without the new columns.
    const std::string old =
        "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
        "VelocityLoss;CutOff;Notes\r\nSet;0.6;0.65;0.95;588.6;1200.0;0.0;0;new belt; felt fast\r\n";
    auto line = ParseSetFileLine(old, nullptr);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Field("Notes"), "new belt; felt fast");
    EXPECT_TRUE(AnnotationOf(*line).Empty());

    const struct {
        const char* type;
        const char* rpe;
        const char* rir;
        SetAnnotation expected;
    } cases[] = {
        {"work", "10", "0", {SetType::Work, 10.0, 0, ""}},
        {"Warm-Up", "6,5", "", {SetType::WarmUp, 6.5, std::nullopt, ""}},
        {"max", "7.3", "-1", {}},
        {"", "11", "2.5", {}},
        {"test", "0.5", "31", {SetType::Test, std::nullopt, std::nullopt, ""}},
        {"", "1e1", "x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.rpe + "/" + c.rir);
        const std::string text = std::string("Rep;Notes;SetType;RPE;RIR;Tags\r\nSet;;") + c.type +
                                 ";" + c.rpe + ";" + c.rir + ";\r\n";
        line = ParseSetFileLine(text, nullptr);
        ASSERT_TRUE(line);
        EXPECT_EQ(AnnotationOf(*line), c.expected);
    }
}

TEST(Readiness, BaselineChangeAndFlags) {
    auto set = [](int day, double load, double v) {
        SetSummary s;
        s.exercise = "squat";
        s.date = {2026, 3, day, 9, 0, 0};
        s.loadKg = load;
        s.bestVelocity = v;
        return s;
    };
    // At 60 kg: 1.00, 1.02, 0.98 (and 0.90 that day at 60.04 kg: the same load), then 1.10, 0.99.
    const std::vector<SetSummary> sets = {set(1, 60, 1.00),  set(2, 60, 1.02),    set(2, 60, 0.95),
                                          set(3, 60, 0.98),  set(3, 60.04, 0.90), set(4, 60, 1.10),
                                          set(5, 60, 0.999), set(5, 80, 0.8),     set(6, 80, 0.7)};
    const auto r = ReadinessOf("squat", 60, sets);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[1].bestVelocity, 1.02);
    EXPECT_FALSE(r[2].hasBaseline);
    // Day 4 against 1.00, 1.02, 0.98: mean 1.00, SD 0.02, differences 0.02, -0.04 (SD 0.04243).
    ASSERT_TRUE(r[3].hasBaseline);
    EXPECT_NEAR(r[3].baselineMean, 1.00, 1e-12);
    EXPECT_NEAR(r[3].baselineSd, 0.02, 1e-12);
    EXPECT_NEAR(r[3].change, 0.10, 1e-12);
    EXPECT_NEAR(r[3].smallestWorthwhile, 0.004, 1e-12);
    EXPECT_NEAR(*r[3].typicalError, std::sqrt(0.0018) / std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(r[3].beyondWorthwhile && r[3].beyondTypicalError);
    // Day 5 against four sessions: mean 1.025, so -0.026 is beyond the smallest worthwhile
    // change but within the typical error.
    ASSERT_TRUE(r[4].hasBaseline);
    EXPECT_NEAR(r[4].change, 0.999 - 1.025, 1e-12);
    EXPECT_TRUE(r[4].beyondWorthwhile);
    EXPECT_FALSE(r[4].beyondTypicalError);
    EXPECT_TRUE(r[4].Flagged());
    const std::string sentence = ReadinessSentence(r[4], 60, 4, TextLocale::C());
    EXPECT_EQ(sentence.rfind("On 2026-03-05 the best at 60.0 kg was 1.00 m/s, 0.03 m/s (2.5 %) "
                             "below the baseline of the 4 sessions before (1.03 \xB1 0.05 m/s): "
                             "beyond the smallest worthwhile change",
                             0),
              0u)
        << sentence;
    EXPECT_TRUE(ReadinessOf("squat", 70, sets).empty());
}

}  // namespace
}  // namespace tavrix
