/*
 * Turns each Tone into a list of beeps, renders them as 16-bit little-endian mono PCM at
 * kToneSampleRate, and plays that PCM through a QAudioSink reading a QBuffer. BeepsOf feeds
 * ToneSamples, and Play hands the result to a new sink on the default output. Sink and buffer are
 * kept as members so playback outlives the call, and each Play stops and replaces the previous
 * pair.
 */
#include "insight/tones.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tavrix {

namespace {

struct Beep {
    // A frequency of 0 is a pause: ToneSamples writes zeros for its length.
    double frequency;  // Hz
    double seconds;
};

// Band tones a fifth apart, easy to tell from one another; the alarm alternates two pitches
// none of them uses, long enough to be heard over the gym.
std::vector<Beep> BeepsOf(Tone tone) {
    switch (tone) {
        case Tone::AboveBand:
            return {{1320, 0.15}};
        case Tone::InBand:
            return {{880, 0.15}};
        case Tone::BelowBand:
            return {{587, 0.15}};
        case Tone::CutOff:
            return {{1000, 0.12}, {0, 0.04}, {700, 0.12}, {0, 0.04},
                    {1000, 0.12}, {0, 0.04}, {700, 0.25}};
    }
    // Reached only for a value outside the enumerators; the tone is then empty and plays nothing.
    return {};
}

}  // namespace

QByteArray ToneSamples(Tone tone) {
    QByteArray bytes;
    constexpr double kEdge = 0.01;  // s of fade in and out: no clicks
    for (const Beep& b : BeepsOf(tone)) {
        // Truncates, e.g. 0.15 s × 22050 = 3307.5, so 3307 samples.
        const int n = static_cast<int>(b.seconds * kToneSampleRate);
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kToneSampleRate;
            // Ramps up over the first 10 ms and down over the last; at t = 0.005 s the edge is
            // 0.5.
            const double edge = std::min({1.0, t / kEdge, (b.seconds - t) / kEdge});
            const double v = b.frequency > 0
                                 ? 0.5 * edge * std::sin(2 * std::numbers::pi * b.frequency * t)
                                 : 0.0;
            // Peak 0.5 keeps s within about ±16384, well inside int16.
            const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
            // Low byte first: little endian, as the format in Play expects.
            bytes.append(static_cast<char>(s & 0xFF));
            bytes.append(static_cast<char>((s >> 8) & 0xFF));
        }
    }
    return bytes;
}

AudioTones::AudioTones() = default;

AudioTones::~AudioTones() {
    if (sink_)
        sink_->stop();
}

void AudioTones::Play(Tone tone) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(kToneSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // An unsupported format leaves things silent without a report.
    if (!device.isFormatSupported(format))
        return;
    if (sink_)
        sink_->stop();
    // Replacing sink_ destroys the old sink before buffer_ is replaced, so no sink ever reads a
    // freed buffer.
    sink_ = std::make_unique<QAudioSink>(device, format);
    buffer_ = std::make_unique<QBuffer>();
    buffer_->setData(ToneSamples(tone));
    buffer_->open(QIODevice::ReadOnly);
    sink_->start(buffer_.get());
}

}  // namespace tavrix
