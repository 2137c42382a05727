/*
 * Makes a sine tone as mono 16-bit samples and packs such samples into the bytes of a WAV, Ogg
 * Vorbis or MP3 file, all in memory. The name's ending picks the encoder, and the three share one
 * input form: one channel at kRate. Ogg also takes its stream serial from the name, so equal
 * samples under two names can differ in their bytes. The two library encoders can fail and then
 * report a reason; the WAV writer has no failure path.
 */
#include "tools/PackSound.h"

#include <lame/lame.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Looks at the last dot of the whole string and lowers ASCII letters without the locale:
// "take.1.OGG" gives "ogg". A name without a dot gives an empty ending, which matches no format.
std::string extensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// Lowest byte first, whatever the machine's own order: 22050 is 0x5622 and goes out in four bytes
// as 22 56 00 00.
void putLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string wav(const std::vector<int16_t>& samples) {
    const uint32_t n = static_cast<uint32_t>(samples.size());
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus two bytes a sample.
    putLE(out, 36 + n * 2, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, PackSound::kRate, 4);
    // Bytes per second, then bytes per sample frame and bits per sample. All three follow from
    // mono 16-bit and must change together with it.
    putLE(out, PackSound::kRate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, n * 2, 4);
    for (int16_t s : samples) putLE(out, static_cast<uint16_t>(s), 2);
    return out;
}

// A stable stream serial from the name: the Ogg framing carries it, and a random one would make
// every build differ.
int serialOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // Dropping the top bit keeps the serial from turning negative as an int.
    return static_cast<int>(h & 0x7FFFFFFF);
}

// Appends to `out`, which encode has cleared. Set-up goes from info to dsp to block, each built on
// the one before, and the clearing at the end runs the other way, with info last because dsp
// points to it.
bool ogg(const std::vector<int16_t>& samples, const std::string& name, std::string* out, std::string* error) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, PackSound::kRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        *error = "the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serialOf(name));
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    // The decoder needs these three in this order: identification, comment, codebooks.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    const auto takePage = [&](const ogg_page& p) {
        out->append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out->append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    // The headers stand on pages of their own, as players expect.
    while (ogg_stream_flush(&stream, &page) != 0) takePage(page);

    constexpr size_t kChunk = 1024;
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        // `at` grows by n alone, so the subtraction cannot wrap. One second is 21 chunks of 1024,
        // one of 546, then a pass with n == 0 that announces the end; empty input goes straight to
        // that pass.
        const size_t n = std::min(kChunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i] / 32768.f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        // The encoder looks ahead, so a chunk may yield no block or several. They are drained
        // before more samples go in, and pages are taken only as they fill.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    takePage(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Covers an end where no page carried the end mark: what is left is flushed and the loop
        // stops, where it would otherwise run forever.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) takePage(page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool mp3(const std::vector<int16_t>& samples, std::string* out, std::string* error) {
    // lame_close as the deleter frees the encoder on each of the early returns below.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) return *error = "the MP3 encoder cannot start", false;
    lame_set_in_samplerate(lame.get(), PackSound::kRate);
    lame_set_out_samplerate(lame.get(), PackSound::kRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 48);
    lame_set_quality(lame.get(), 5);
    // No tags: nothing but the sound, the same on every build.
    lame_set_bWriteVbrTag(lame.get(), 0);
    id3tag_init(lame.get());
    lame_set_write_id3tag_automatic(lame.get(), 0);
    // Fixes the settings made above, so any new one has to be set before this call.
    if (lame_init_params(lame.get()) < 0) return *error = "the MP3 encoder refused its settings", false;
    // LAME's worst case for one call, a quarter more than the sample count plus 7200 bytes: 22050
    // samples give 34762. The flush below reuses the buffer, so the first part is copied to `out`
    // before it.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
    std::vector<short> pcm(samples.begin(), samples.end());
    const int written = lame_encode_buffer(lame.get(), pcm.data(), nullptr, static_cast<int>(pcm.size()),
                                           buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0) return *error = "the MP3 encoder failed", false;
    out->assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
    // LAME holds back its last frames; without the flush the end of the sound would be missing.
    const int tail = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (tail < 0) return *error = "the MP3 encoder failed", false;
    out->append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(tail));
    return true;
}

}  // namespace

std::vector<int16_t> PackSound::tone(double frequency, int milliseconds) {
    // Written as !(frequency > 0.0) so that NaN is refused as well.
    if (milliseconds < 1 || milliseconds > 60000 || !(frequency > 0.0) || frequency >= kRate / 2) return {};
    const uint32_t count = static_cast<uint32_t>(static_cast<int64_t>(kRate) * milliseconds / 1000);
    std::vector<int16_t> samples(count);
    // About 5 ms (110 samples), or a quarter of a very short tone, so the two ramps never overlap.
    // A 1 ms tone has 22 samples and ramps of 5.
    const uint32_t ramp = std::min<uint32_t>(count / 4, kRate / 200);
    for (uint32_t i = 0; i < count; ++i) {
        // The peak is 0.4 * 32767, about 13107, well inside 16 bits. The first and last samples
        // have gain 0, and sample 55 of a 110-sample ramp has 0.2.
        double gain = 0.4;
        if (ramp > 0 && i < ramp) gain *= static_cast<double>(i) / ramp;
        if (ramp > 0 && count - 1 - i < ramp) gain *= static_cast<double>(count - 1 - i) / ramp;
        const double v = gain * std::sin(2.0 * M_PI * frequency * i / kRate);
        samples[i] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return samples;
}

bool PackSound::isSoundFile(const std::string& name) {
    const std::string ext = extensionOf(name);
    return ext == "wav" || ext == "ogg" || ext == "mp3";
}

bool PackSound::encode(const std::vector<int16_t>& samples, const std::string& name, std::string* bytes,
                       std::string* error) {
    // Cleared first, since the Ogg writer appends and an unknown ending should leave no old bytes.
    bytes->clear();
    const std::string ext = extensionOf(name);
    if (ext == "wav") {
        *bytes = wav(samples);
        return true;
    }
    if (ext == "ogg") return ogg(samples, name, bytes, error);
    if (ext == "mp3") return mp3(samples, bytes, error);
    *error = name + " is not a .wav, .ogg or .mp3 file";
    return false;
}
