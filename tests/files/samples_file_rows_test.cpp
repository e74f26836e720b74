#include "files/samples_file_rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavrix {
namespace {

class SamplesFileRowsTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& text) {
        const std::string path = dir.filePath("samples.csv").toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    static std::vector<SamplesFileRow> All(SamplesFileRows& rows) {
        std::vector<SamplesFileRow> all;
        for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next())
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }

    QTemporaryDir dir;
};

constexpr const char* kHead = "Tavr01;\r\nTime;Position;Speed;dt\r\n";

TEST_F(SamplesFileRowsTest, RowsEndAtTheFileEndOrAtTheFirstLineThatIsNoRow) {
    struct Case {
        const char* name;
        std::string body;
        std::size_t rows;
        float lastPosition;
    };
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
    SamplesFileRows headless(Write("Tavr01;\r\n"));
    EXPECT_TRUE(All(headless).empty());
}

TEST_F(SamplesFileRowsTest, ALongFileComesInOrderAcrossBatchesAndReads) {
    // Enough rows for many batches and several reads of the file, lines of varying length.
    const int n = 200'000;
    std::string text = kHead;
    for (int i = 0; i < n; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%d.%04d;%d;%d.5;0.0001\r\n", i / 10'000, i % 10'000,
                      i % 977 - 400, i % 31);
        text += line;
    }
    SamplesFileRows rows(Write(text));
    std::int64_t lastDone = 0;
    int i = 0;
    for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next()) {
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
        SamplesFileRows rows(Write(text));
        EXPECT_FALSE(rows.Next().empty());
        // Gone with the worker still reading, or waiting for room: the destructor must return.
    }
    SamplesFileRows missing(dir.filePath("none.csv").toStdString());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.Next().empty());
}

}  // namespace
}  // namespace tavrix
