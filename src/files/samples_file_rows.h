#pragma once

// The rows of a samples file, read and parsed on a worker thread while the caller replays the
// rows already parsed: an hour of samples is a gigabyte of text, and turning it into numbers
// costs as much as the analysis and charting that follow.
//
// The two first lines (signature and titles) are skipped. Rows are "time;position;speed;dt"
// with the locale's decimal separator, a point or a comma; the rows end at the end of the file
// or at the first line that is not such a row.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrix {

struct SamplesFileRow {
    float time = 0;
    float position = 0;
    float speed = 0;
    float dt = 0;
};

// One row of the file parsed; false for a line that is not a row.
bool ParseSamplesFileRow(std::string_view line, SamplesFileRow& row);

class SamplesFileRows {
  public:
    // Opens the file and starts reading it; IsOpen() tells whether it could be opened.
    explicit SamplesFileRows(const std::string& path);
    // Stops the worker, wherever it is.
    ~SamplesFileRows();
    SamplesFileRows(const SamplesFileRows&) = delete;
    SamplesFileRows& operator=(const SamplesFileRows&) = delete;

    bool IsOpen() const { return open_; }

    // The next rows in file order, waiting for the worker if it is behind; empty once every
    // row has been given. The span stays valid until the next call.
    std::span<const SamplesFileRow> Next();

    // Bytes of the file read up to the end of the rows last given, for a progress bar.
    std::int64_t BytesDone() const { return bytesDone_; }

  private:
    struct Batch {
        std::vector<SamplesFileRow> rows;
        std::int64_t bytesDone = 0;
    };

    void Read();
    // Hands a batch to the reader side; false when the worker has to stop.
    bool Hand(Batch& batch);

    std::ifstream in_;
    bool open_ = false;
    // The read buffer and the rows a batch reserves: their full sizes, or what a shorter file
    // can need.
    std::size_t readBytes_ = 0;
    std::size_t batchRows_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;   // parsed, not yet given
    std::vector<Batch> spare_;  // given back, to be filled again
    bool finished_ = false;     // the worker has handed its last batch
    bool stop_ = false;         // the reader side has gone

    Batch current_;  // the batch last given
    std::int64_t bytesDone_ = 0;
    std::thread worker_;
};

}  // namespace tavrix
