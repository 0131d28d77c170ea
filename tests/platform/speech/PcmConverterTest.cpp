/*
 * Tests the converter that turns device audio of any rate, channel count and sample format into 16
 * kHz mono Int16 samples, plus the WAV reader and the speech model locator. Helpers synthesise a
 * sine in a chosen format, feed it to the converter in uneven chunks, and measure the output's
 * loudness and pitch. The parameterised case then checks that pitch, loudness, length and chunk
 * independence survive each device format.
 */
#include "platform/speech/PcmConverter.h"
#include "SpeechTestSupport.h"
#include "platform/speech/SpeechModel.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace kv;

namespace {

QAudioFormat makeFormat(int rate, int channels, QAudioFormat::SampleFormat sample)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sample);
    return format;
}

// Encodes a value in [-1, 1] in the host's byte order; UInt8 is centred on 128, so 0.5 becomes
// lround(191.5) = 192, and formats not listed append nothing.
void writeSample(QByteArray& out, QAudioFormat::SampleFormat sample, double value)
{
    switch (sample) {
    case QAudioFormat::UInt8:
        out.append(char(uint8_t(std::lround(128.0 + value * 127.0))));
        break;
    case QAudioFormat::Int16: {
        const qint16 v = qint16(std::lround(value * 32767.0));
        out.append(reinterpret_cast<const char*>(&v), 2);
        break;
    }
    case QAudioFormat::Int32: {
        const qint32 v = qint32(std::llround(value * 2147483647.0));
        out.append(reinterpret_cast<const char*>(&v), 4);
        break;
    }
    case QAudioFormat::Float: {
        const float v = float(value);
        out.append(reinterpret_cast<const char*>(&v), 4);
        break;
    }
    default:
        break;
    }
}

// `seconds` of a sine at `hz` with peak `amplitude`, the same on every channel.
QByteArray sine(const QAudioFormat& format, double hz, double amplitude, double seconds)
{
    QByteArray out;
    // The frame count is truncated, so 0.5 s at 48000 Hz gives 24000 frames and 1 s at 22050 Hz
    // gives 22050.
    const int frames = int(format.sampleRate() * seconds);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / format.sampleRate());
        for (int c = 0; c < format.channelCount(); ++c) {
            writeSample(out, format.sampleFormat(), value);
        }
    }
    return out;
}

// Converts in awkward chunk sizes, so frames and samples split across calls.
std::vector<int16_t> convertChunked(const QAudioFormat& format, const QByteArray& bytes)
{
    PcmConverter converter(format);
    std::vector<int16_t> out;
    // Sizes of 1, 7 and 5 bytes cut through 2- and 4-byte samples and through multi-channel
    // frames, so the converter must carry partial frames from one call to the next; the
    // parameterised test expects the same output as a single call.
    const qsizetype sizes[] = {1, 7, 333, 4096, 5, 1021};
    qsizetype at = 0;
    for (int i = 0; at < bytes.size(); ++i) {
        const qsizetype n = std::min(sizes[i % 6], bytes.size() - at);
        converter.convert(QByteArrayView(bytes).sliced(at, n), out);
        at += n;
    }
    return out;
}

double rms(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    // Normalised to full scale, so a sine of peak 0.5 gives about 0.5 / sqrt(2) = 0.354; the range
    // must not be empty.
    return std::sqrt(sum / double(to - from)) / 32768.0;
}

double zeroCrossingHz(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    // A sine crosses zero twice per period, so halving the crossings and dividing by the span's
    // seconds at the target rate gives its frequency: 14000 samples are 0.875 s, and 1750
    // crossings give 875 / 0.875 = 1000 Hz.
    return crossings / 2.0 / (double(to - from) / PcmConverter::kTargetRate);
}

struct FormatCase
{
    const char* name;
    int rate;
    int channels;
    QAudioFormat::SampleFormat sample;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class PcmConverterFormats : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST(PcmConverter, SpeechFormatPassesThroughUnchangedWhateverTheChunking)
{
    const QAudioFormat format = makeFormat(16000, 1, QAudioFormat::Int16);
    const PcmClip clip = test::loadClip("goforward.wav");
    ASSERT_EQ(clip.format, format);

    const std::vector<int16_t> out = convertChunked(format, clip.data);
    ASSERT_EQ(out.size() * 2, size_t(clip.data.size()));
    EXPECT_EQ(0, std::memcmp(out.data(), clip.data.constData(), clip.data.size()));
}

TEST_P(PcmConverterFormats, KeepsPitchLoudnessAndDurationAt16kMono)
{
    const FormatCase c = GetParam();
    const QAudioFormat format = makeFormat(c.rate, c.channels, c.sample);
    const QByteArray input = sine(format, 1000.0, 0.5, 1.0);

    const std::vector<int16_t> out = convertChunked(format, input);
    // One second in, one second out, less the kernel's look-ahead.
    EXPECT_NEAR(double(out.size()), 16000.0, 40.0);
    ASSERT_GT(out.size(), 15000u);
    // The window from 1000 to 15000 leaves out the start and end, where the resampling filter is
    // still filling or has run out of input.
    EXPECT_NEAR(zeroCrossingHz(out, 1000, 15000), 1000.0, 5.0);
    EXPECT_NEAR(rms(out, 1000, 15000), 0.5 / std::numbers::sqrt2, 0.01);

    // Chunking never changes the result.
    std::vector<int16_t> whole;
    PcmConverter(format).convert(input, whole);
    EXPECT_EQ(whole, out);
}

// Together these cover every sample format writeSample knows, rates above, below and equal to 16
// kHz, and one, two and six channels; each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Devices, PcmConverterFormats,
                         ::testing::Values(FormatCase{"Float48kStereo", 48000, 2, QAudioFormat::Float},
                                           FormatCase{"Int16_44k1Mono", 44100, 1, QAudioFormat::Int16},
                                           FormatCase{"UInt8_22k05Mono", 22050, 1, QAudioFormat::UInt8},
                                           FormatCase{"Int32_8kStereo", 8000, 2, QAudioFormat::Int32},
                                           FormatCase{"Int16_16kSixChannels", 16000, 6, QAudioFormat::Int16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcmConverter, FiltersOutToneAboveTheNewNyquistFrequency)
{
    // Without a low-pass a 12 kHz tone at 48 kHz folds back to an audible 4 kHz at 16 kHz.
    const QAudioFormat format = makeFormat(48000, 1, QAudioFormat::Float);
    const std::vector<int16_t> out = convertChunked(format, sine(format, 12000.0, 0.5, 0.5));
    ASSERT_GT(out.size(), 7000u);
    // 12 kHz is above the 8 kHz that 16 kHz can hold, so anything above 1% of full scale here is
    // leakage or aliasing.
    EXPECT_LT(rms(out, 500, 7000), 0.01);
}

TEST(PcmConverter, MixesChannelsDownAndRefusesUnknownFormats)
{
    QAudioFormat stereo = makeFormat(16000, 2, QAudioFormat::Int16);
    QByteArray opposite;
    for (int i = 0; i < 100; ++i) {
        // Each frame is +8192 and -8192 (lround of 0.25 * 32767), whose mix is 0, so the check
        // allows one step of rounding.
        writeSample(opposite, QAudioFormat::Int16, 0.25);
        writeSample(opposite, QAudioFormat::Int16, -0.25);
    }
    std::vector<int16_t> out;
    PcmConverter(stereo).convert(opposite, out);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return std::abs(s) <= 1; }));

    // A default QAudioFormat has no rate, channels or sample format; the converter reports it
    // invalid and adds no output.
    PcmConverter unknown{QAudioFormat{}};
    EXPECT_FALSE(unknown.isValid());
    out.clear();
    unknown.convert(opposite, out);
    EXPECT_TRUE(out.empty());
}

TEST(PcmConverter, NonFiniteFloatSamplesBecomeSilence)
{
    const QAudioFormat format = makeFormat(16000, 1, QAudioFormat::Float);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 4.0f,
                            -0.5f};
    std::vector<int16_t> out;
    PcmConverter(format).convert(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values), out);
    // NaN and infinity become 0, 4.0 is clamped to the top value, and -0.5 becomes -16384, half of
    // 32768.
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 32767, -16384}));
}

TEST(Wav, ReadsTheFixtureAndRejectsDamagedFiles)
{
    auto clip = readWavFile(test::fixture("goforward.wav"));
    ASSERT_TRUE(clip) << clip.error().message.toStdString();
    EXPECT_EQ(clip.value().format, test::speechFormat());
    // The fixture holds 44580 mono Int16 samples, 2 bytes each.
    EXPECT_EQ(clip.value().data.size(), 44580 * 2);

    QByteArray file;
    QFile f(test::fixture("goforward.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    file = f.readAll();

    QByteArray hugeData = file;
    // Offset 40 is the data chunk's size in a plain 44-byte WAV header; the parser keeps only the
    // bytes that are present, so the data is the file less its header.
    qToLittleEndian<quint32>(0xFFFFFFF0u, hugeData.data() + 40); // a data size far past the end
    auto truncated = parseWav(hugeData);
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated.value().data.size(), file.size() - 44);

    QByteArray hugeFmt = file;
    // Offset 16 is the fmt chunk's size, 34 the bits per sample and 22 the channel count; each
    // edit alone must make the file unreadable.
    qToLittleEndian<quint32>(0xFFFFFFF0u, hugeFmt.data() + 16);
    QByteArray bits24 = file;
    qToLittleEndian<quint16>(24, bits24.data() + 34);
    QByteArray noChannels = file;
    qToLittleEndian<quint16>(0, noChannels.data() + 22);

    // Beside the edited files: no bytes, a bare RIFF tag, headers cut short at 20 and 36 bytes,
    // and a data chunk with no fmt chunk before it.
    const QByteArray damaged[] = {QByteArray(),  QByteArray("RIFF"),
                                  file.left(20), file.left(36),
                                  hugeFmt,       bits24,
                                  noChannels,    QByteArray("RIFF\0\0\0\0WAVEdata\4\0\0\0abcd", 24)};
    for (const QByteArray& bytes : damaged) {
        EXPECT_FALSE(parseWav(bytes)) << bytes.size();
    }
}

TEST(SpeechModel, FindsTheInstalledModelAndTheOverride)
{
    // With the override variable unset the standard install path is used; setting it makes
    // installed() the same as inFolder of that path, and it is unset again afterwards so later
    // tests see the install.
    qunsetenv("QUORB_SPEECH_MODEL_DIR");
    const SpeechModel installed = SpeechModel::installed();
    EXPECT_EQ(installed.acousticModel, "/usr/share/pocketsphinx/model/en-us/en-us");
    EXPECT_EQ(installed.languageModel, "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin");
    EXPECT_EQ(installed.dictionary, "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
    EXPECT_TRUE(installed.check()) << installed.check().error().message.toStdString();

    qputenv("QUORB_SPEECH_MODEL_DIR", "/nowhere/model");
    EXPECT_EQ(SpeechModel::installed(), SpeechModel::inFolder("/nowhere/model"));
    EXPECT_FALSE(SpeechModel::installed().check());
    qunsetenv("QUORB_SPEECH_MODEL_DIR");
}

TEST(SpeechModel, RefusesAModelWhoseFilesAreEmpty)
{
    // The decoder ends the process on an empty acoustic model, so this must be caught first.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SpeechModel real = SpeechModel::installed();
    QDir().mkpath(dir.filePath("en-us"));
    // Only the acoustic model's files are empty; the language model and dictionary are real
    // copies, so nothing but the empty files can make check fail.
    for (const char* name : {"mdef", "means", "variances", "transition_matrices", "sendump", "feat.params"}) {
        QFile empty(dir.filePath(QString("en-us/") + name));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QFile::copy(real.languageModel, dir.filePath("en-us.lm.bin"));
    QFile::copy(real.dictionary, dir.filePath("cmudict-en-us.dict"));
    EXPECT_FALSE(SpeechModel::inFolder(dir.path()).check());
}
