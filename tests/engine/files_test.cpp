/*
 * Tests the engine's file formats and file handling: the samples and repetitions CSV writers,
 * atomic saves and the clean-up of their temporary files, the set-file reader, the lists,
 * configuration and data files, and default file names. Writers run on string streams and are
 * compared byte for byte, with CRLF line ends and the locale's decimal point. Readers are fed
 * files written into a fresh folder for each test. A reader that fails must give a reason or a
 * status, and the lists and configuration readers must keep the values read before the fault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/atomic_file.h"
#include "engine/csv_files.h"
#include "engine/data_file.h"
#include "engine/set_file.h"
#include "engine/set_file_reader.h"
#include "engine/setup_files.h"

namespace tavrix {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
  protected:
    // The folder name joins the run's random seed and the test name, so each test gets its own
    // folder; removing it first clears anything an interrupted earlier run left.
    FilesTest() {
        dir = fs::temp_directory_path() /
              ("tavrix-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~FilesTest() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps the CRLF ends the writers produce, so comparisons see the bytes exactly as
    // written.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path dir;
};

TextLocale Comma() {
    TextLocale l;
    l.decimalPoint = ',';
    return l;
}

TEST_F(FilesTest, SamplesFileHoldsEveryRecordedSample) {
    SampleStore samples;
    std::ostringstream empty;
    WriteSamplesCsv(empty, samples, TextLocale{});
    // With no samples the file is only its signature line and the column header.
    EXPECT_EQ(empty.str(), "Tavr01;\r\nTime;Position;Speed;dt\r\n");

    samples.push_back({100.4f, 0.0077f, 0.0077f, 1003.5f});
    samples.push_back({92.6f, -0.0155f, 0.0232f, 12.5f});
    samples.push_back({-7.5f, 0, 0.0232f, 0});
    std::ostringstream out;
    WriteSamplesCsv(out, samples, Comma());
    // A record is built as position, dt, time, speed, but written as time, position, speed, dt:
    // position rounded to a whole number (92.6 to 93, -7.5 to -8), time and speed to four
    // decimals, dt to five.
    EXPECT_EQ(out.str(),
              "Tavr01;\r\nTime;Position;Speed;dt\r\n"
              "0,0077;100;1003,5000;0,00770\r\n"
              "0,0232;93;12,5000;-0,01550\r\n"
              "0,0232;-8;0,0000;0,00000\r\n");
}

// A recording switched on during a set names its first repetition after the signature, where
// readers that take the signature alone still find it; anything else there reads as 1.
TEST_F(FilesTest, SamplesFileNamesTheRepetitionARecordingBeganWith) {
    SampleStore samples;
    samples.push_back({100, 0, 12.5f, 0});
    std::ostringstream out;
    // Passing 4 as the first repetition adds FirstRep;4; to the signature line; the empty argument
    // before it changes nothing in the output.
    WriteSamplesCsv(out, samples, TextLocale{}, {}, 4);
    EXPECT_EQ(out.str(),
              "Tavr01;FirstRep;4;\r\nTime;Position;Speed;dt\r\n12.5000;100;0.0000;0.00000\r\n");
    const struct {
        const char* line;
        std::int32_t first;
    } cases[] = {
        {"Tavr01;FirstRep;4;\r\n", 4},
        {"Tavr01;FirstRep;100000;", 100000},
        {"Tavr01;", 1},
        {"Tavr01;\r\n", 1},
        {"Tavr01;FirstRep;1;", 1},
        {"Tavr01;FirstRep;0;", 1},
        {"Tavr01;FirstRep;-3;", 1},
        {"Tavr01;FirstRep;+3;", 1},
        {"Tavr01;FirstRep;100001;", 1},
        {"Tavr01;FirstRep;99999999999999;", 1},
        {"Tavr01;FirstRep;4", 1},
        {"Tavr01;FirstRep;;", 1},
        {"Tavr01;FirstRep;4x;", 1},
        {"tavr01;FirstRep;4;", 1},
        {"Tavr01;Firstrep;4;", 1},
        {"", 1},
    };
    // Only an exact Tavr01;FirstRep; followed by plain digits and a closing semicolon is read, and
    // only for values from 1 to 100000; a sign, 0, 100001, an overlong number, a missing semicolon
    // or a change of case all give 1.
    for (const auto& c : cases)
        EXPECT_EQ(SamplesFileFirstRepetition(c.line), c.first) << c.line;
}

TEST_F(FilesTest, RepetitionsFileReadsTheValuesListBack) {
    TestParameters test;
    test.AthleteName = "Anna Rossi";
    test.ExerciseId = "squat";
    test.LoadKg = 80;
    // reps has one record more than rows: rows 1 and 2 print the notes of reps[1] and reps[2], so
    // row 2's empty last list text does not blank its note, and the CR and LF of that note each
    // become a space.
    std::vector<RepetitionRecord> reps(3);
    reps[1].Note = "good";
    reps[2].Note = "two\r\nlines";
    const std::vector<ValueRow> rows = {
        {"1", "0,00", "1,00", "500", "500", "800", "0,25", "195", "1,25", "-495", "-396", "-500",
         "0,50", "300", "good"},
        {"2", "2,25", "x", "410", "410", "400", "1,50", "-305", "2,25", "-405", "-180", "-400",
         "1,75", "405", ""},
    };
    std::vector<std::pair<int, int>> progress;
    std::ostringstream out;
    // Each list text is read with the locale's decimal comma and written again to two decimals,
    // the load to one; the progress callback gets the row index from zero and the row count.
    WriteRepetitionsCsv(out, rows, reps, test, DateTime{2026, 12, 3, 9, 5, 7}, Comma(),
                        [&](int i, int n) { progress.emplace_back(i, n); });
    EXPECT_EQ(out.str(),
              "03 12 2026;9:05:7;\r\n"
              "Name;Test;Load;N\xB0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
              "ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;"
              "NOTE;\r\n"
              "Anna Rossi;squat;80,0; 1 ;0,00;1,00;500,00;500,00;800,00;0,25;195,00;1,25;"
              "-495,00;-396,00;-500,00;0,50;300,00;good;\r\n"
              // A list text that is not a number is left out of its line.
              "Anna Rossi;squat;80,0; 2 ;2,25;410,00;410,00;400,00;1,50;-305,00;2,25;"
              "-405,00;-180,00;-400,00;1,75;405,00;two  lines;\r\n");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));

    std::ostringstream none;
    // With no rows the file still has its date line and column header, two lines in all.
    WriteRepetitionsCsv(none, {}, reps, test, DateTime{}, TextLocale{});
    const std::string text = none.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(FilesTest, SavesReplaceAFileWholeOrNotAtAll) {
    const std::string path = Path("set.csv");
    Write(path, "previous");
    SampleStore samples;
    samples.push_back({1, 1, 1, 1});
    std::string error;
    // The save replaces the existing file and the folder then holds one entry, so no temporary
    // file stays behind.
    ASSERT_TRUE(SaveSamplesCsv(path, samples, TextLocale{}, &error)) << error;
    EXPECT_EQ(Read(path).substr(0, 7), "Tavr01;");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

    const std::string missing = Path("no/such/folder/set.csv");
    // When the target folder does not exist the save fails and the error text names the path.
    EXPECT_FALSE(SaveSamplesCsv(missing, samples, TextLocale{}, &error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
}

// A program killed in the middle of a write leaves its temporary file beside the target. The
// next start removes those of writers gone, and nothing else: not another program's files, not
// the file of a writer still running.
TEST_F(FilesTest, LeftoverTemporaryFilesOfWritersGoneAreRemoved) {
    // The child exits at once and is reaped, so its process id belongs to no running writer and
    // counts as a writer that is gone.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const long self = static_cast<long>(::getpid());
    fs::create_directories(dir / "Blue" / "Anna");
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {TemporaryNamePrefix(Path("Blue/Anna/Squat_261213_09-05-07.csv"), gone) + "a1B2c3", true},
        {TemporaryNamePrefix(Path("grafico_0.cwx"), gone) + "zzzzzz", true},
        {TemporaryNamePrefix(Path("Blue/Anna/running.csv"), self) + "a1B2c3", false},
        {Path("Blue/Anna/Squat.csv"), false},
        {Path("Blue/Anna/Squat.csv.a1B2c3"), false},  // another writer's habit
        {Path("Blue/notes.tavrix-12ab-a1B2c3"), false},
        {Path("Blue/notes.tavrix-12-short"), false},
    };
    for (const Case& c : cases)
        std::ofstream(c.name) << "half a file";
    // The search goes down into subfolders such as Blue/Anna. Of the seven files only the two
    // whose prefix was made with the gone writer's id are removed; the running writer's file and
    // the names that merely look alike stay.
    const std::vector<std::string> removed = RemoveLeftoverTemporaryFiles(dir.string());
    EXPECT_EQ(removed.size(), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(!fs::exists(c.name), c.removed) << c.name;

    // A write that completes leaves no temporary file of its own.
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(Path("whole.txt"), "text", &error)) << error;
    EXPECT_TRUE(RemoveLeftoverTemporaryFiles(dir.string()).empty());
    // TemporaryFileWriter gives a false result for a name that is no temporary file, so each entry
    // left must read as an ordinary file.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_FALSE(TemporaryFileWriter(entry.path().filename().string())) << entry.path();
}

// A set file read back gives each repetition's figures as written, wherever its columns
// stand and whatever columns follow; anything else is no set file.
TEST_F(FilesTest, ASetFileReadsBackItsFiguresByColumnName) {
    SetTracker set;
    set.Add(1, {0.8, 0.85, 1.5, 640, 1500}, kInBand, 20);
    set.Add(2, {0.9, 0.95, 1.6, 700, 1600}, kInBand, 20);
    set.Add(3, {0.6, 0.62, 1.1, 470, 1100}, kBelowBand, 20);
    std::ostringstream written;
    // The notes carry a semicolon, the field separator, and must still read back whole.
    WriteSetCsv(written, set, "notes; with a semicolon", TextLocale{});
    const auto file = ParseSetFile(written.str());
    ASSERT_TRUE(file);
    const std::vector<SetRow>* rows = &file->rows;
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ(file->notes, "notes; with a semicolon");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SetRow& a = set.Rows()[i];
        const SetRow& b = (*rows)[i];
        EXPECT_EQ(b.number, a.number);
        // The tolerances allow for velocities kept to three decimals and power and loss to one, as
        // in the set files shown below.
        EXPECT_NEAR(b.figures.meanVelocity, a.figures.meanVelocity, 5e-4);
        EXPECT_NEAR(b.figures.peakPower, a.figures.peakPower, 0.05);
        EXPECT_NEAR(b.velocityLoss, a.velocityLoss, 0.05);
        EXPECT_NEAR(b.bestSoFar, a.bestSoFar, 5e-4);
        EXPECT_EQ(b.cutOff, a.cutOff);
        EXPECT_EQ(b.firstCutOff, a.firstCutOff);
    }

    // Columns moved and added, a comma for the decimals: the same figures.
    const auto moved = ParseSetFile(
        "Rep;MeanVelocity;PeakVelocity;MeanPropulsiveVelocity;MeanPower;PeakPower;CutOff;"
        "VelocityLoss;Notes;Valid;RPE\r\n"
        "1;0,800;1,500;0,850;640,0;1500,0;0;0,0;;1;8\r\n"
        "2;0,500;1,000;0,520;400,0;900,0;1;37,5;;1;9\r\n"
        "Set;0,650;1,500;0,685;520,0;1500,0;1;37,5;tired;;\r\n");
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->rows.size(), 2u);
    // The second row's bestSoFar is the best mean velocity up to it, 0.800 from row 1, and it is
    // the first row marked CutOff, hence firstCutOff.
    const SetRow& second = moved->rows[1];
    EXPECT_DOUBLE_EQ(second.figures.peakVelocity, 1.0);
    EXPECT_DOUBLE_EQ(second.figures.meanPropulsiveVelocity, 0.52);
    EXPECT_DOUBLE_EQ(second.velocityLoss, 37.5);
    EXPECT_DOUBLE_EQ(second.bestSoFar, 0.8);
    EXPECT_TRUE(second.firstCutOff);
    // The Set line holds the whole set's mean velocity and the notes rather than a repetition, so
    // it is kept out of rows.
    EXPECT_DOUBLE_EQ(moved->setMeanVelocity, 0.65);
    EXPECT_EQ(moved->notes, "tired");
    EXPECT_FALSE(moved->hasRestToRest);

    const char* refused[] = {
        "",
        "Rep;MeanVelocity\r\n1;0.8\r\n",  // columns missing
        "Date;Load;Reps\r\n",
        "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
        "CutOff;Notes\r\n1;fast;0.85;1.5;640;1500;0;0;\r\n",
        "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
        "CutOff;Notes\r\n1;0.8\r\n",
        "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
        "CutOff;Notes\r\n-3;0.8;0.85;1.5;640;1500;0;0;\r\n",
    };
    // Refused: empty text, required columns missing, an unrelated header, a figure that is not a
    // number, a row cut short and a negative repetition number.
    for (const char* text : refused)
        EXPECT_FALSE(ParseSetFile(text)) << text;
    // A file that cannot be opened gives no result either.
    EXPECT_FALSE(ReadSetFile(Path("absent_set.csv")));
}

TEST_F(FilesTest, DefaultNamesCarryDateAndTime) {
    const DateTime when{2026, 12, 3, 9, 5, 7};
    // The samples name spells out the month and leaves hour and second unpadded; the repetitions
    // name packs the date as yymmdd and pads each part of the time to two digits.
    EXPECT_EQ(DefaultSamplesFileName(when, TextLocale{}), "2026  Dec 03  9:05:7.csv");
    EXPECT_EQ(DefaultRepetitionsFileName("squat", when, TextLocale{}), "squat_261203_09:05:07.csv");
}

TEST_F(FilesTest, ListsFileRoundTrip) {
    SetupLists lists;
    lists[0] = {"Team A", " leading blank", "a, comma and \"quotes\""};
    lists[2] = {"50", "80", "100"};
    lists[3] = {};
    lists[4] = {"1000"};
    const std::string path = Path("mazo.ini");
    std::string error;
    ASSERT_TRUE(SaveListsFile(path, lists, &error)) << error;
    const std::string text = Read(path);
    // Each list is written after the index of its last entry: three team entries give 2, and an
    // empty list gives -1.
    EXPECT_EQ(text.substr(0, 16), " 8 \r\n 2 \r\nTeam A");
    EXPECT_NE(text.find("\r\n-1 \r\n"), std::string::npos);  // the empty exercise list

    SetupLists back;
    ASSERT_TRUE(ReadListsFile(path, back, &error)) << error;
    // Leading blanks, commas and quotes inside an entry come back unchanged.
    EXPECT_EQ(back, lists);
}

TEST_F(FilesTest, MalformedListsFileKeepsWhatWasRead) {
    const std::string path = Path("mazo.ini");
    struct Case {
        const char* text;
        std::size_t teamEntries;
        const char* fault;
    } cases[] = {
        {" 8 \r\n 1 \r\nA\r\nB\r\n 3 \r\n50\r\n", 2, "Input past end of file"},
        {" 8 \r\n 0 \r\nA\r\nmany\r\n", 1, "Type mismatch"},
        {" 42 \r\n", 0, "rows"},
        {"", 0, "Input past end of file"},
    };
    // Each case fails part way: the first reads both team entries and then runs out of lines in
    // the next list, the second reads one entry and meets many where a number belongs, the third
    // fails on the leading number; the error text names the fault.
    for (const auto& c : cases) {
        Write(path, c.text);
        SetupLists lists;
        std::string error;
        EXPECT_FALSE(ReadListsFile(path, lists, &error)) << c.text;
        EXPECT_EQ(lists[0].size(), c.teamEntries) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    SetupLists lists;
    std::string error;
    EXPECT_FALSE(ReadListsFile(Path("absent.ini"), lists, &error));
}

TEST_F(FilesTest, ConfigurationFileRoundTripAndFaults) {
    const std::string path = Path("Anna.cfg");
    const ListPositions written = {1, 0, 2, -1, 3, 0, 0, 1, -1, 7, 9};
    std::string error;
    ASSERT_TRUE(SaveConfigFile(path, written, "/data/Team A/Anna", &error)) << error;
    // The file opens with the signature mazo_cfg and then holds one position per line.
    EXPECT_EQ(Read(path).substr(0, 20), "mazo_cfg\r\n 1 \r\n 0 \r\n");

    ListPositions pos{};
    std::string athleteDir;
    EXPECT_EQ(ReadConfigFile(path, pos, athleteDir, &error), ConfigRead::Ok);
    EXPECT_EQ(pos, written);  // entries 9 and 10 survive
    EXPECT_EQ(athleteDir, "/data/Team A/Anna");

    // The signature is compared with its case, so MAZO_CFG is not compatible, and then neither the
    // positions nor the folder text are touched.
    Write(path, "MAZO_CFG\r\n 1 \r\n");
    ListPositions untouched{};
    untouched.fill(5);
    athleteDir = "kept";
    EXPECT_EQ(ReadConfigFile(path, untouched, athleteDir, &error), ConfigRead::NotCompatible);
    EXPECT_EQ(error, "File not compatible!");
    EXPECT_EQ(untouched[0], 5);
    EXPECT_EQ(athleteDir, "kept");

    // A file that ends after two positions fails: the two read are stored, the rest keep their
    // earlier value 5 and the folder text stays as it was.
    Write(path, "mazo_cfg\r\n 4 \r\n 6 \r\n");
    EXPECT_EQ(ReadConfigFile(path, untouched, athleteDir, &error), ConfigRead::Failed);
    EXPECT_EQ(untouched[0], 4);  // what was read stays
    EXPECT_EQ(untouched[1], 6);
    EXPECT_EQ(untouched[2], 5);
    EXPECT_EQ(athleteDir, "kept");
}

TEST_F(FilesTest, DataFileIsRecognisedByItsSignature) {
    using S = DataFileContents::Status;
    struct Case {
        const char* text;
        S status;
        std::optional<std::int32_t> time;
        std::size_t values;
        bool stoppedEarly;
    } cases[] = {
        {"mazo01\r\n100\r\n", S::Read, 100, 0, false},
        {"mazo01, 250, 1.5, -2.25\r\n3e2\r\n", S::Read, 250, 3, false},
        {"\"mazo01\",12\r\n", S::Read, 12, 0, false},
        {"mazo01\r\n100\r\n1.5\r\nabc\r\n2\r\n", S::Read, 100, 1, true},
        {"mazo01\r\nten\r\n", S::Read, std::nullopt, 0, true},
        {"Mazo01\r\n100\r\n", S::NotCompatible, std::nullopt, 0, false},
        {"", S::Unreadable, std::nullopt, 0, false},
    };
    const std::string path = Path("data.txt");
    // The signature mazo01, quoted or not, is followed by the sampling time, on its own line or
    // after a comma; every later number counts as a value, 3e2 included, and the first text that
    // is not a number stops reading with stoppedEarly set, so the 2 after abc is not counted. A
    // signature in another case is not compatible, and an empty or missing file is unreadable.
    for (const auto& c : cases) {
        Write(path, c.text);
        const DataFileContents d = ReadDataFile(path);
        EXPECT_EQ(d.status, c.status) << c.text;
        EXPECT_EQ(d.samplingTime, c.time) << c.text;
        EXPECT_EQ(d.values, c.values) << c.text;
        EXPECT_EQ(d.stoppedEarly, c.stoppedEarly) << c.text;
    }
    EXPECT_EQ(ReadDataFile(Path("absent")).status, S::Unreadable);
}

}  // namespace
}  // namespace tavrix
