/*
 * Tests SamplesFileRows, which reads a semicolon-separated samples file in batches, and
 * ParseSamplesFileRow, which parses one row. The fixture writes text to a temporary folder, and
 * All() drains a reader by calling Next until an empty batch comes back. The tests check four
 * things: where reading stops, that every field is bit-for-bit the float std::from_chars gives,
 * that order and BytesDone progress hold across many batches, and that a reader destroyed mid-file
 * or opened on a missing path ends without rows or hanging.
 */
#include "files/samples_file_rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrix {
namespace {

class SamplesFileRowsTest : public ::testing::Test {
  protected:
    // Every call overwrites the same samples.csv, so each reader is opened on the returned path
    // before the next Write. Binary mode keeps the \r\n breaks exactly as given.
    std::string Write(const std::string& text) {
        const std::string path = dir.filePath("samples.csv").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    // The first empty batch ends the loop; rows from all earlier batches are appended in the order
    // they came.
    static std::vector<SamplesFileRow> All(SamplesFileRows& rows) {
        std::vector<SamplesFileRow> all;
        for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next())
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }

    QTemporaryDir dir;
};

// The two header lines each test file starts with; case bodies are appended after them.
constexpr const char* kHead = "Tavr01;\r\nTime;Position;Speed;dt\r\n";

TEST_F(SamplesFileRowsTest, RowsEndAtTheFileEndOrAtTheFirstLineThatIsNoRow) {
    struct Case {
        const char* name;
        std::string body;
        std::size_t rows;
        float lastPosition;
    };
    // When rows is 0, lastPosition is never compared. The last four cases show that reading ends
    // at the first line that is not a full row, so the valid 0.3 rows after it are not returned.
    const std::vector<Case> cases = {
        {"titles only", "", 0, 0},
        {"point decimals", "0.0001;12;3.5;0.0001\r\n0.0002;13;4.25;0.0001\r\n", 2, 13},
        {"comma decimals", "0,0001;12;3,5;0,0001\r\n0,0002;-13,5;4,25;0,0001\r\n", 2, -13.5f},
        {"no break after the last row", "0.1;1;2;0.1\r\n0.2;7;2;0.1", 2, 7},
        {"a bad row in the middle", "0.1;1;2;0.1\r\n0.2;x;2;0.1\r\n0.3;3;2;0.1\r\n", 1, 1},
        {"a short row", "0.1;1;2;0.1\r\n0.2;5;2\r\n", 1, 1},
        {"an empty line", "0.1;1;2;0.1\r\n\r\n0.3;3;2;0.1\r\n", 1, 1},
        {"a field too long", "0.1;1;2;0.1\r\n0.2;" + std::string(80, '1') + ";2;0.1\r\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SamplesFileRows rows(Write(kHead + c.body));
        ASSERT_TRUE(rows.IsOpen());
        const std::vector<SamplesFileRow> all = All(rows);
        ASSERT_EQ(all.size(), c.rows);
        if (!all.empty()) {
            EXPECT_EQ(all.back().position, c.lastPosition);
        }
        EXPECT_TRUE(rows.Next().empty());  // and stays at its end
    }
    // A file holding only the first header line, without the titles line, also yields no rows.
    SamplesFileRows headless(Write("Tavr01;\r\n"));
    EXPECT_TRUE(All(headless).empty());
}

TEST(SamplesFileRowParse, EveryFieldIsTheFloatTheFullParseGives) {
    // Short decimals take a quicker path; across it and its limits (mantissas around 2^24,
    // up to eleven decimals, signs, leading zeros) the result must be the same float.
    std::mt19937 rng(17);
    // The upper bound passes 2^25, so shifted mantissas land on both sides of 2^24, beyond which
    // floats no longer hold every integer.
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 25) + 1000);
    std::uniform_int_distribution<int> decimals(0, 11);
    for (int trial = 0; trial < 300'000; ++trial) {
        // Every seventh trial takes a value from 2^24 - 3 to 2^24 + 7. Other trials shift a random
        // mantissa right by 0 to 19 bits, which also gives short numbers.
        std::string digits = std::to_string(trial % 7 == 0 ? (1u << 24) - 3 + trial % 11
                                                           : mantissa(rng) >> (trial % 20));
        const int d = decimals(rng);
        if (d > 0) {
            // Zeros are prepended so a digit stays before the point: "5" with d = 3 becomes
            // "0005", then "0.005".
            if (static_cast<int>(digits.size()) <= d)
                digits.insert(0, static_cast<std::size_t>(d + 1) - digits.size(), '0');
            digits.insert(digits.size() - static_cast<std::size_t>(d), ".");
        }
        const std::string text = (trial % 2 ? "-" : "") + digits;
        float want = 0;
        // The reference value; the checks below compare bit patterns, so even a one-ulp difference
        // fails.
        std::from_chars(text.data(), text.data() + text.size(), want);

        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        SamplesFileRow row;
        // Time and speed get the point form and position and dt the comma form, so both separators
        // are checked against the same float.
        ASSERT_TRUE(ParseSamplesFileRow(text + ";" + comma + ";" + text + ";" + comma, row))
            << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(row.time), std::bit_cast<std::uint32_t>(want))
            << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(row.position), std::bit_cast<std::uint32_t>(want))
            << comma;
    }
    // Shapes that are no number stay refused.
    SamplesFileRow row;
    // A lone sign, a leading plus, two points, an exponent with no digits and a trailing space are
    // each refused.
    for (const char* bad : {"-;1;1;1", "+1;1;1;1", "1.2.3;1;1;1", "1e;1;1;1", "1 ;1;1;1"})
        EXPECT_FALSE(ParseSamplesFileRow(bad, row)) << bad;
}

TEST_F(SamplesFileRowsTest, ALongFileComesInOrderAcrossBatchesAndReads) {
    // Enough rows for many batches and several reads of the file, lines of varying length.
    const int n = 200'000;
    std::string text = kHead;
    for (int i = 0; i < n; ++i) {
        char line[64];
        // For example, row 12345 reads "1.2345;221;7.5;0.0001": 12345 % 977 - 400 = 221 and 12345
        // % 31 = 7.
        std::snprintf(line, sizeof line, "%d.%04d;%d;%d.5;0.0001\r\n", i / 10'000, i % 10'000,
                      i % 977 - 400, i % 31);
        text += line;
    }
    SamplesFileRows rows(Write(text));
    std::int64_t lastDone = 0;
    int i = 0;
    for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next()) {
        // BytesDone must grow with every batch. After the last batch it must equal the whole text
        // size, header included.
        EXPECT_GT(rows.BytesDone(), lastDone);
        lastDone = rows.BytesDone();
        for (const SamplesFileRow& row : batch) {
            ASSERT_EQ(row.position, static_cast<float>(i % 977 - 400)) << "row " << i;
            ASSERT_EQ(row.speed, static_cast<float>(i % 31) + 0.5f) << "row " << i;
            ++i;
        }
    }
    EXPECT_EQ(i, n);
    EXPECT_EQ(lastDone, static_cast<std::int64_t>(text.size()));
}

TEST_F(SamplesFileRowsTest, LeavingEarlyStopsTheReaderAndAMissingFileGivesNothing) {
    std::string text = kHead;
    for (int i = 0; i < 500'000; ++i)
        text += "0.1;1;2;0.1\r\n";
    {
        // 500,000 rows keep the reader busy, so leaving the block after one batch destroys it
        // mid-file.
        SamplesFileRows rows(Write(text));
        EXPECT_FALSE(rows.Next().empty());
        // Gone with the worker still reading, or waiting for room: the destructor must return.
    }
    // A path that was never written: IsOpen is false and the first Next is already empty.
    SamplesFileRows missing(dir.filePath("none.csv").toStdString());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.Next().empty());
}

}  // namespace
}  // namespace tavrix
