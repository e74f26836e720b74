/*
 * Runs a RecordSource over a motion profile to collect the records a board would send, then packs
 * them into the byte stream of one link. CaptureRecords is the shared first step. SerialCapture
 * and HidCapture each call it with their own link and differ only in how they encode the records.
 */
#include "simulation/captures.h"

#include <algorithm>
#include <span>

#include "simulation/record_encoding.h"

namespace tavrix::sim {

std::vector<BoardRecord> CaptureRecords(const MotionProfile& profile, int boardType,
                                        RecordLink link, IdleMode idle) {
    std::vector<BoardRecord> records;
    RecordSource source(profile, boardType, link, idle);
    // The loop stops when the source runs out or at the first record later than the profile's end.
    // A record stamped exactly at the end is kept.
    while (const auto record = source.Next()) {
        if (record->time > profile.Duration())
            break;
        records.push_back(*record);
    }
    return records;
}

std::vector<std::uint8_t> SerialCapture(const MotionProfile& profile, int boardType,
                                        IdleMode idle) {
    const auto records = CaptureRecords(profile, boardType, RecordLink::Serial, idle);
    std::vector<std::uint8_t> bytes;
    // The reserved space assumes each encoded record takes kSerialRecordSize bytes.
    bytes.reserve(records.size() * kSerialRecordSize);
    for (const BoardRecord& record : records) {
        const auto encoded = EncodeSerialRecord(record);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

std::vector<std::uint8_t> HidCapture(const MotionProfile& profile, int boardType, IdleMode idle) {
    const auto records = CaptureRecords(profile, boardType, RecordLink::Hid, idle);
    std::vector<std::uint8_t> bytes;
    const std::span<const BoardRecord> all(records);
    // Records are grouped kHidRecordsPerReport at a time. With eight per report, 20 records give
    // reports of 8, 8 and 4, and no records give no bytes at all.
    for (std::size_t first = 0; first < all.size(); first += kHidRecordsPerReport) {
        const auto count = std::min(kHidRecordsPerReport, all.size() - first);
        const auto report = EncodeHidReport(all.subspan(first, count));
        bytes.insert(bytes.end(), report.begin(), report.end());
    }
    return bytes;
}

}  // namespace tavrix::sim
