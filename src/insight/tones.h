#pragma once

// Sounds of the set: a short tone per repetition whose pitch tells its band, so an athlete
// under the bar hears the result without looking, and a distinct alarm at the velocity-loss
// cut-off. ToneOutput is the seam: the program plays through the sound device, tests count.

#include <QByteArray>
#include <memory>

class QAudioSink;
class QBuffer;

namespace tavrix {

enum class Tone {
    AboveBand,  // high pitch
    InBand,     // middle
    BelowBand,  // low
    CutOff,     // alarm: alternating pitches, longer
};

class ToneOutput {
  public:
    virtual ~ToneOutput() = default;
    virtual void Play(Tone tone) = 0;
};

// The samples of a tone: 16-bit signed mono at kSampleRate, little endian, with soft edges.
QByteArray ToneSamples(Tone tone);
inline constexpr int kToneSampleRate = 22050;

// Plays on the default audio output. Without one nothing sounds and nothing is reported: a
// machine without sound loses only the sound. A tone cuts the one still playing short.
class AudioTones : public ToneOutput {
  public:
    AudioTones();
    ~AudioTones() override;
    void Play(Tone tone) override;

  private:
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace tavrix
