#include "engine/capture_replay.h"

#include <algorithm>
#include <vector>

namespace tavrix {

ReplayOutcome ReplayCapture(std::istream& in, LinkKind kind, const LinkState& link,
                            BlockProcessor& processor, const ChartCallback& onChart,
                            const BlockCallback& onBlock) {
    const std::size_t blockBytes = kind == LinkKind::Serial ? kSerialBlockBytes : kHidReportBytes;
    std::vector<std::uint8_t> chunk(blockBytes * 4096);
    ReplayOutcome outcome;
    HidReportBuffer report{};

    auto feed = [&](const SampleBlock& block) {
        if (onBlock)
            onBlock(block);
        const auto points = processor.Elabora_blocco(block, 0, static_cast<bool>(onChart));
        if (onChart && !points.empty())
            onChart(points);
        outcome.records += static_cast<std::uint64_t>(block.size());
    };

    while (in) {
        in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::size_t at = 0;
        for (; at + blockBytes <= got; at += blockBytes) {
            if (kind == LinkKind::Serial) {
                feed(DecodeSerialBlock(std::span(chunk.data() + at, blockBytes), link));
            } else {
                std::copy_n(chunk.data() + at, kHidReportBytes, report.begin() + 1);
                feed(DecodeHidReport(report, link));
            }
        }
        std::size_t rest = got - at;  // only at the end of the stream
        if (kind == LinkKind::Serial && rest >= kSerialRecordBytes) {
            feed(DecodeSerialBlock(std::span(chunk.data() + at, kSerialRecordBytes), link));
            rest -= kSerialRecordBytes;
        }
        outcome.danglingBytes = rest;
    }
    outcome.readError = in.bad();
    return outcome;
}

}  // namespace tavrix
