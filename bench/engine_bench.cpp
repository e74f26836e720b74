// Decoding + speed + analysis per sample, against a floor pass that only reads the same
// records; and the memory a long recording holds per sample.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/bytes.h"
#include "engine/insight.h"
#include "resident_memory.h"

namespace {

using namespace tavrix;

constexpr std::size_t kRecords = 12'000'000;

class Silent : public AnalysisDisplay {
  public:
    void RepetitionFinished(const FinishedRepetition& r) override { rows += r.number > 0; }
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
    long rows = 0;
};

// Serial records of squat-like repetitions: 500 mm down and up, pauses at both ends,
// one record every six counts as the board sends them.
const std::vector<std::uint8_t>& Capture() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out;
        out.reserve(kRecords * kSerialRecordBytes);
        const double scale = 1.288, tickMs = 0.0002;
        const int countsPerRecord = 6;
        int count = 500;
        double t = 0, last = 0;
        auto put = [&](int c, double periodMs) {
            const auto ticks = static_cast<std::int32_t>(std::lround(periodMs / tickMs));
            const std::uint8_t r[6] = {static_cast<std::uint8_t>(c & 0xFF),
                                       static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                       static_cast<std::uint8_t>(ticks & 0xFF),
                                       static_cast<std::uint8_t>((ticks >> 8) & 0xFF),
                                       static_cast<std::uint8_t>((ticks >> 16) & 0xFF),
                                       static_cast<std::uint8_t>((ticks >> 24) & 0xFF)};
            out.insert(out.end(), r, r + 6);
        };
        while (out.size() < kRecords * kSerialRecordBytes) {
            for (int dir : {-1, +1}) {
                const double speed = dir < 0 ? 500.0 : 700.0;  // mm/s at the middle
                const int steps = static_cast<int>(500 / scale / countsPerRecord);
                for (int i = 0; i < steps; ++i) {
                    const double phase = (i + 0.5) / steps;
                    const double v = speed * (0.2 + std::sin(M_PI * phase));
                    t += countsPerRecord * scale / v;
                    count += dir * countsPerRecord;
                    put(count, dir * (t - last) * 1000);
                    last = t;
                }
                for (int k = 0; k < 5; ++k)
                    put(count, 0);  // at rest
            }
        }
        out.resize(kRecords * kSerialRecordBytes);
        return out;
    }();
    return bytes;
}

void BM_FloorReadRecords(benchmark::State& st) {
    const auto& bytes = Capture();
    for (auto _ : st) {
        std::int64_t sum = 0;
        for (std::size_t at = 0; at + kSerialRecordBytes <= bytes.size();
             at += kSerialRecordBytes) {
            sum += ReadInt16LE(&bytes[at]) + ReadInt32LE(&bytes[at + 2]);
        }
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kRecords));
}

// The decoder alone, block by block as the link delivers: what every pass must do anyway.
void BM_FloorDecodeBlocks(benchmark::State& st) {
    const auto& bytes = Capture();
    LinkState link;
    for (auto _ : st) {
        double sum = 0;
        for (std::size_t at = 0; at + kSerialBlockBytes <= bytes.size(); at += kSerialBlockBytes) {
            const SampleBlock block =
                DecodeSerialBlock(std::span(&bytes[at], kSerialBlockBytes), link);
            sum += block.Positions[0] + block.Periods[0] + block.Positions[1] + block.Periods[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kRecords));
}

// setBlocks > 0 starts a new acquisition every so many blocks, as a coach does between sets;
// 0 keeps one acquisition over the whole capture (tens of thousands of repetitions). With
// insight the analysis also keeps each concentric phase and works out the set's figures.
void RunPipeline(benchmark::State& st, bool memo, std::size_t setBlocks, bool insight = false) {
    const auto& bytes = Capture();
    for (auto _ : st) {
        st.PauseTiming();
        LinkState link;
        link.Kind = LinkKind::Serial;
        TestParameters test;
        test.Vmax = 1000;
        test.UpperLimitPct = 110;
        test.LowerLimitPct = 90;
        test.MinShiftMm = 100;
        Silent display;
        InsightDisplay figures(display, test);
        TextLocale locale;
        auto session = std::make_unique<AcquisitionSession>(
            link, test, locale, insight ? static_cast<AnalysisDisplay&>(figures) : display);
        session->Begin();
        session->SetRecording(memo);
        st.ResumeTiming();
        std::size_t blocks = 0;
        for (std::size_t at = 0; at + kSerialBlockBytes <= bytes.size(); at += kSerialBlockBytes) {
            if (setBlocks > 0 && ++blocks % setBlocks == 0) {
                session->Begin();
                session->SetRecording(memo);
            }
            const SampleBlock block =
                DecodeSerialBlock(std::span(&bytes[at], kSerialBlockBytes), link);
            benchmark::DoNotOptimize(session->TakeBlock(block, 0, true).data());
        }
        st.counters["repetitions"] = static_cast<double>(display.rows);
        st.PauseTiming();
        {
            session.reset();  // its samples freed outside the timing
        }
        st.ResumeTiming();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kRecords));
}

// A set of 30 repetitions is about 4,200 serial records here.
constexpr std::size_t kSetBlocks = 2100;

void BM_DecodeSpeedAnalysis(benchmark::State& st) {
    RunPipeline(st, false, kSetBlocks);
}
void BM_DecodeSpeedAnalysisRecording(benchmark::State& st) {
    RunPipeline(st, true, kSetBlocks);
}
void BM_DecodeSpeedAnalysisInsight(benchmark::State& st) {
    RunPipeline(st, false, kSetBlocks, true);
}
void BM_DecodeSpeedAnalysisOneLongAcquisition(benchmark::State& st) {
    RunPipeline(st, false, 0);
}

// The figures of one repetition at its end, from a lift of one second sampled at the USB
// board's 8,000 a second: the turns, then the zero-lag low-pass over the lift at 1 kHz.
void BM_FiguresOfUsbPhase(benchmark::State& st) {
    std::vector<TracePoint> trace;
    const double duration = 1.0, peak = 900, omega = M_PI / duration, stepMm = 0.05;
    for (double s = 0; s <= duration; s += 1.0 / 8000)
        trace.push_back(
            {s, stepMm * std::floor(peak / omega * (1 - std::cos(omega * s)) / stepMm)});
    for (auto _ : st)
        benchmark::DoNotOptimize(FiguresOf(trace, 80).peakPower);
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * trace.size()));
}

// The same lift on a bar that shakes (0.8 mm at 20 Hz) from half a second before it to half a
// second after: the turns beside the rests take the slower fit of a shaking bar.
void BM_FiguresOfShakingUsbPhase(benchmark::State& st) {
    std::vector<TracePoint> trace;
    const double duration = 1.0, rest = 0.5, peak = 900, omega = M_PI / duration, stepMm = 0.05;
    const double shakeMm = 0.8, shakeHz = 20;
    for (double s = 0; s <= duration + 2 * rest; s += 1.0 / 8000) {
        const double lift = std::clamp(s - rest, 0.0, duration);
        const double position = peak / omega * (1 - std::cos(omega * lift)) +
                                shakeMm * std::sin(2 * M_PI * shakeHz * s);
        trace.push_back({s, stepMm * std::floor(position / stepMm)});
    }
    RepetitionFigures figures;
    for (auto _ : st) {
        figures = FiguresOf(trace, 80);
        benchmark::DoNotOptimize(figures.peakPower);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * trace.size()));
    // What it found, beside what the lift was: 1 s at 2 * peak / omega / 1000 m/s.
    st.counters["concentric_s"] = figures.concentricDuration;
    st.counters["mean_m_per_s"] = figures.meanVelocity;
    st.counters["true_mean_m_per_s"] = 2 * peak / omega / 1000;
}

// Heap in use, mapped blocks included.
std::size_t HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Bytes held per recorded sample after a long recording.
void BM_RecordingMemory(benchmark::State& st) {
    for (auto _ : st) {
        const std::size_t before = HeapBytes();
        const long residentBefore = ResidentBytes();
        SampleStore samples;
        for (std::size_t i = 0; i < kRecords; ++i) {
            const float f = static_cast<float>(i);
            samples.push_back({f, 0.001f, f, f});
        }
        const std::size_t after = HeapBytes();
        const double n = static_cast<double>(samples.size());
        st.counters["heap_bytes_per_sample"] = static_cast<double>(after - before) / n;
        st.counters["resident_bytes_per_sample"] =
            static_cast<double>(ResidentBytes() - residentBefore) / n;
        st.counters["store_bytes_per_sample"] =
            static_cast<double>(samples.bytesHeld()) / static_cast<double>(samples.size());
    }
}

BENCHMARK(BM_FloorReadRecords)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FloorDecodeBlocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSpeedAnalysis)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSpeedAnalysisInsight)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSpeedAnalysisOneLongAcquisition)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeSpeedAnalysisRecording)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FiguresOfUsbPhase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FiguresOfShakingUsbPhase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecordingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints nanoseconds per sample for each run and the ratio of the pipeline to the floor.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto items = r.counters.find("items_per_second");
            if (items == r.counters.end() || items->second.value <= 0)
                continue;
            nsPerSample_[r.benchmark_name()] = 1e9 / items->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double readFloor = Lookup("BM_FloorReadRecords");
        const double decodeFloor = Lookup("BM_FloorDecodeBlocks");
        std::printf("\n%-48s %12s %16s %12s %14s\n", "", "ns/sample", "M samples/s", "/read floor",
                    "/decode floor");
        for (const auto& [name, ns] : nsPerSample_) {
            std::printf("%-48s %12.2f %16.1f %12.2f %14.2f\n", name.c_str(), ns, 1e3 / ns,
                        readFloor > 0 ? ns / readFloor : 0, decodeFloor > 0 ? ns / decodeFloor : 0);
        }
    }

  private:
    double Lookup(const std::string& prefix) const {
        for (const auto& [name, ns] : nsPerSample_) {
            if (name.rfind(prefix, 0) == 0)
                return ns;
        }
        return 0;
    }
    std::map<std::string, double> nsPerSample_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
