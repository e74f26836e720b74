#include "files/samples_file_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tavrix {

namespace {

constexpr std::size_t kRowsPerBatch = 16384;
constexpr std::size_t kBatchesAhead = 4;
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// Most fields of the file are short decimals. A mantissa below 2^24 and a power of ten up to
// 10^10 are exact in single precision, so their one IEEE quotient is the correctly rounded
// value, the same float the full parse gives, several times faster. Anything else (a long
// time, an exponent, an odd shape) is left to the full parse.
bool ParseShortDecimal(std::string_view text, float& value) {
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    std::size_t i = text[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    std::uint32_t mantissa = 0;
    int digits = 0;
    int decimals = -1;  // none until the separator
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 8)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((c == '.' || c == ',') && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || decimals == 0 || mantissa > (1u << 24) || decimals > 10)
        return false;
    const float magnitude = static_cast<float>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// A field of the samples file: the locale's decimal separator may be a comma.
bool ParseNumber(std::string_view text, float& value) {
    if (!text.empty() && ParseShortDecimal(text, value))
        return true;
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = text[i] == ',' ? '.' : text[i];
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    return error == std::errc() && end == buffer + text.size();
}

}  // namespace

bool ParseSamplesFileRow(std::string_view line, SamplesFileRow& row) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    float* fields[4] = {&row.time, &row.position, &row.speed, &row.dt};
    for (int f = 0; f < 4; ++f) {
        const std::size_t end = f < 3 ? line.find(';') : line.size();
        if (end == std::string_view::npos || !ParseNumber(line.substr(0, end), *fields[f]))
            return false;
        line.remove_prefix(f < 3 ? end + 1 : end);
    }
    return true;
}

SamplesFileRows::SamplesFileRows(const std::string& path) : in_(path, std::ios::binary) {
    open_ = static_cast<bool>(in_);
    // A file shorter than the buffer still cannot fill one of its own size and a byte, so its
    // lines end where they would in the full buffer; and a row takes at least 8 bytes.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    readBytes_ = error || size >= kReadBytes ? kReadBytes : static_cast<std::size_t>(size) + 1;
    batchRows_ = std::min(kRowsPerBatch, readBytes_ / 8 + 1);
    finished_ = !open_;
    if (open_)
        worker_ = std::thread([this] { Read(); });
}

SamplesFileRows::~SamplesFileRows() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::span<const SamplesFileRow> SamplesFileRows::Next() {
    std::unique_lock lock(mutex_);
    if (!current_.rows.empty())
        spare_.push_back(std::move(current_));
    current_ = Batch{};
    changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
    if (ready_.empty())
        return {};
    current_ = std::move(ready_.front());
    ready_.pop_front();
    bytesDone_ = current_.bytesDone;
    lock.unlock();
    changed_.notify_all();
    return current_.rows;
}

bool SamplesFileRows::Hand(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stop_; });
    if (stop_)
        return false;
    ready_.push_back(std::move(batch));
    batch = Batch{};
    if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
    batch.rows.clear();
    batch.rows.reserve(batchRows_);
    return true;
}

void SamplesFileRows::Read() {
    // Left uninitialised: every byte is read before it is looked at, and clearing a megabyte
    // costs more than reading a short file.
    const auto buffer = std::make_unique_for_overwrite<char[]>(readBytes_);
    std::size_t begin = 0, end = 0;  // the bytes read and not yet taken
    std::int64_t taken = 0;          // file offset of buffer[begin]
    int skip = 2;                    // signature and titles
    bool more = true;
    Batch batch;
    batch.rows.reserve(batchRows_);

    // One line: false when it ends the rows.
    auto take = [&](std::string_view line) {
        if (skip > 0) {
            --skip;
            return true;
        }
        SamplesFileRow row;
        if (!ParseSamplesFileRow(line, row))
            return false;
        batch.rows.push_back(row);
        return true;
    };

    while (more) {
        const char* base = buffer.get();
        const void* newline = std::memchr(base + begin, '\n', end - begin);
        if (newline) {
            const std::size_t stop =
                static_cast<std::size_t>(static_cast<const char*>(newline) - base);
            more = take(std::string_view(base + begin, stop - begin));
            taken += static_cast<std::int64_t>(stop + 1 - begin);
            begin = stop + 1;
            if (batch.rows.size() == kRowsPerBatch) {
                batch.bytesDone = taken;
                if (!Hand(batch))
                    return;
            }
            continue;
        }
        // No whole line left: keep the partial one and read on. A line that fills the whole
        // buffer is no row of this file.
        std::memmove(buffer.get(), base + begin, end - begin);
        end -= begin;
        begin = 0;
        if (end == readBytes_)
            break;
        in_.read(buffer.get() + end, static_cast<std::streamsize>(readBytes_ - end));
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (got == 0) {
            // The last line may have no line break.
            if (end > 0 && take(std::string_view(buffer.get(), end)))
                taken += static_cast<std::int64_t>(end);
            break;
        }
        end += got;
    }

    batch.bytesDone = taken;
    if (!batch.rows.empty() && !Hand(batch))
        return;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

}  // namespace tavrix
