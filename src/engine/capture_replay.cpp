/*
 * Reads a capture in chunks of whole blocks and decodes each block for the link kind. Each block
 * is passed through the block processor, and the chart points it returns go to the caller. Records
 * are counted, and bytes left over at the end of the stream are reported rather than analysed.
 */
#include "engine/capture_replay.h"

#include <algorithm>
#include <memory>

namespace tavrix {

ReplayOutcome ReplayCapture(std::istream& in, LinkKind kind, const LinkState& link,
                            BlockProcessor& processor, const ChartCallback& onChart,
                            const BlockCallback& onBlock) {
    const std::size_t blockBytes = kind == LinkKind::Serial ? kSerialBlockBytes : kHidReportBytes;
    // Whole blocks, 64 KiB a read: larger reads gain nothing. Left uninitialised, so a short
    // capture touches only the memory it fills.
    const std::size_t chunkBytes = (std::size_t{64} << 10) / blockBytes * blockBytes;
    // Serial: 65536 / 12 × 12 = 65532 bytes a chunk; HID: 65536, exactly 1024 reports.
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(chunkBytes);
    ReplayOutcome outcome;
    HidReportBuffer report{};

    auto feed = [&](const SampleBlock& block) {
        if (onBlock)
            onBlock(block);
        // A file has no port waiting, so the backlog is 0; the time graph counts as visible only
        // when there is a chart callback to receive the points.
        const auto points = processor.ProcessBlock(block, 0, static_cast<bool>(onChart));
        if (onChart && !points.empty())
            onChart(points);
        outcome.records += static_cast<std::uint64_t>(block.size());
    };

    while (in) {
        in.read(reinterpret_cast<char*>(chunk.get()), static_cast<std::streamsize>(chunkBytes));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t at = 0;
        for (; at + blockBytes <= got; at += blockBytes) {
            if (kind == LinkKind::Serial) {
                feed(DecodeSerialBlock(std::span(chunk.get() + at, blockBytes), link));
            } else {
                // The HID decoder reads a 65-byte buffer with the report ID at index 0, so the 64
                // report bytes go in from index 1 and index 0 keeps its zero.
                std::copy_n(chunk.get() + at, kHidReportBytes, report.begin() + 1);
                feed(DecodeHidReport(report, link));
            }
        }
        std::size_t rest = got - at;  // only at the end of the stream
        // After the loop fewer than 12 serial bytes remain, which can still hold one whole 6-byte
        // record; it is decoded as a one-record block. Example: 10 left gives one record and 4
        // dangling bytes. A partial HID report is all dangling.
        if (kind == LinkKind::Serial && rest >= kSerialRecordBytes) {
            feed(DecodeSerialBlock(std::span(chunk.get() + at, kSerialRecordBytes), link));
            rest -= kSerialRecordBytes;
        }
        // Overwritten on each pass, so the outcome keeps the leftover of the last read.
        outcome.danglingBytes = rest;
    }
    // Reaching the end sets eof and fail, which end the loop normally; only badbit counts as a
    // read error.
    outcome.readError = in.bad();
    return outcome;
}

}  // namespace tavrix
