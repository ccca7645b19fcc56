/*
 * Turns a complete in-memory OGG Vorbis stream into interleaved floats with stb_vorbis.
 * DecodeVorbis opens the bytes, checks the format, appends decoded blocks to the output and closes
 * the decoder; VorbisErrorText words the library's error codes for the caller's message.
 */
#include "engine/audio/VorbisDecoder.h"

#include <climits>

// The decoder's implementation lives in its header; this is the one place that compiles it.
#include <stb/stb_vorbis.h>

namespace eng::audio_detail {

namespace {

const char* VorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_unexpected_eof:
            return "the stream ends early";
        case VORBIS_invalid_setup:
            return "invalid decoder setup";
        case VORBIS_invalid_stream:
            return "invalid stream";
        case VORBIS_missing_capture_pattern:
            return "not an OGG stream";
        case VORBIS_invalid_stream_structure_version:
            return "unsupported OGG version";
        case VORBIS_invalid_first_page:
            return "invalid first page";
        case VORBIS_bad_packet_type:
            return "bad packet type";
        case VORBIS_cant_find_last_page:
            return "cannot find the last page";
        case VORBIS_seek_failed:
            return "seek failed";
        case VORBIS_ogg_skeleton_not_supported:
            return "OGG skeleton streams are not supported";
        case VORBIS_feature_not_supported:
            return "unsupported Vorbis feature";
        case VORBIS_invalid_api_mixing:
            return "invalid decoder use";
        case VORBIS_too_many_channels:
            return "too many channels";
        default:
            return "unreadable Vorbis data";
    }
}

}  // namespace

bool DecodeVorbis(std::span<const uint8_t> bytes, DecodedPcm& out, std::string& error) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) {
        error = VorbisErrorText(code);
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    // Bounds the block size: at most 8 channels gives 4096 * 8 = 32768 floats. The decoder is open
    // by now, so leaving here must close it.
    if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1 || info.sample_rate > 384000) {
        stb_vorbis_close(v);
        error = "unsupported channel count or sample rate";
        return false;
    }
    // From here on out is overwritten, even when the call ends in failure.
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    out.interleaved.clear();
    // Decode in blocks rather than trusting the length the stream claims.
    std::vector<float> block(4096u * static_cast<size_t>(info.channels));
    for (;;) {
        // Takes the buffer size in floats but returns frames per channel: 1000 stereo frames
        // append 2000 floats. Zero ends the loop.
        const int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, block.data(),
                                                                    static_cast<int>(block.size()));
        if (frames <= 0) break;
        out.interleaved.insert(out.interleaved.end(), block.begin(),
                               block.begin() + static_cast<std::ptrdiff_t>(frames) * info.channels);
    }
    // Read before closing, because the close frees the decoder that holds the error.
    const int lastError = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    // An error after some samples keeps what was decoded and still returns true; a stream that
    // yields neither samples nor an error returns true with an empty buffer.
    if (out.interleaved.empty() && lastError != VORBIS__no_error) {
        error = VorbisErrorText(lastError);
        return false;
    }
    return true;
}

}  // namespace eng::audio_detail
