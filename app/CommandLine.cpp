/*
 * Turns the argument list into a CommandLine in one left-to-right pass, stopping at the first bad
 * option. Each branch pulls its value from the next argument, checks it and stores it, with
 * ParseInt and ParseDouble accepting a number only when it fills the whole text. Options that were
 * not given keep whatever the caller's struct already held, which is how the header's defaults
 * survive. A rule that spans two options and does not depend on their order is checked after the
 * pass.
 */
#include "app/CommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

// from_chars stops at the first character that doesn't fit, so the end check is what rejects
// "12x"; by then out already holds 12. Leading spaces and a plus sign are refused, and a value too
// large for int fails through ec with out left alone.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars reads a point as the decimal separator whatever the locale. It also accepts "inf" and
// "nan", hence the isfinite test.
bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

const char* CommandLineUsage() {
    return "usage: skimmer [--headless | --no-gpu] [--size WxH] [--frames N] [--fixed-dt S] [--data-dir "
           "DIR]\n"
           "               [--scene NAME] [--input-script FILE] [--screenshot FRAME:FILE.png] [--dump-state "
           "FILE]\n"
           "               [--frame-report FILE] [--audio-trace FILE] [--log FILE] [--culture NAME]\n"
           "               [--set KEY=VALUE] [--seed N] [--control-in FILE --control-out FILE]\n";
}

// On failure, out keeps the options read before the bad one, so the caller should drop it. The
// error pointer may be null.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves the loop's own index, so the next turn starts after the value. The next argument
        // is taken whatever it looks like, which lets "--seed -5" work.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails the whole
            // call.
            out.help = true;
        } else if (arg == "--headless" || arg == "--no-gpu") {
            const auto mode = arg == "--headless" ? eng::DisplayMode::Headless : eng::DisplayMode::NoGpu;
            // Repeating the same mode is fine. The flag is needed because out.mode starts as
            // Window, which would differ from either option the first time.
            if (modeGiven && out.mode != mode) return fail("--headless and --no-gpu exclude each other");
            out.mode = mode;
            modeGiven = true;
        } else if (arg == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // "1280x720" splits at index 4 into 1280 and 720. "1280x720x2" fails, since the second
            // part is then "720x2". Both sizes go into locals first, so out changes only when the
            // pair is valid.
            if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
                return fail(fmt::format("--size needs WxH with sizes from 1 to 16384, not '{}'", v));
            }
            out.width = w;
            out.height = h;
        } else if (arg == "--frames") {
            // A negative count is refused because -1 is the struct's own mark for running until
            // quit; 0 is valid and runs no frames.
            if (!value(v) || !ParseInt(v, out.frames) || out.frames < 0) {
                return fail("--frames needs a whole number of frames (0 or more)");
            }
        } else if (arg == "--fixed-dt") {
            // Zero is refused because a fixedDt of 0 stands for the steady clock.
            if (!value(v) || !ParseDouble(v, out.fixedDt) || !(out.fixedDt > 0.0) || out.fixedDt > 10.0) {
                return fail("--fixed-dt needs a frame time in seconds, above 0 and at most 10");
            }
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            out.dataDir = v;
        } else if (arg == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a scene name");
            out.scene = v;
        } else if (arg == "--input-script") {
            if (!value(v) || v.empty()) return fail("--input-script needs a file");
            out.inputScript = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return fail("--screenshot needs FRAME:FILE.png");
            // The first colon splits, so the path may hold more: "0:C:/a.png" gives frame 0 and
            // the path "C:/a.png".
            const size_t colon = v.find(':');
            Screenshot shot;
            // The last test refuses an empty path: in "5:" the colon is at 1 and the size is 2.
            if (colon == std::string_view::npos || !ParseInt(v.substr(0, colon), shot.frame) ||
                shot.frame < 0 || colon + 1 >= v.size()) {
                return fail(fmt::format("--screenshot needs FRAME:FILE.png, not '{}'", v));
            }
            shot.path = v.substr(colon + 1);
            // Repeated options add up here and for --set, while a repeated single-value option
            // keeps its last value.
            out.screenshots.push_back(std::move(shot));
        } else if (arg == "--dump-state") {
            if (!value(v) || v.empty()) return fail("--dump-state needs a file");
            out.dumpState = v;
        } else if (arg == "--audio-trace") {
            if (!value(v) || v.empty()) return fail("--audio-trace needs a file");
            out.audioTrace = v;
        } else if (arg == "--frame-report") {
            if (!value(v) || v.empty()) return fail("--frame-report needs a file");
            out.frameReport = v;
        } else if (arg == "--log") {
            if (!value(v) || v.empty()) return fail("--log needs a file");
            out.logFile = v;
        } else if (arg == "--culture") {
            if (!value(v) || v.empty()) return fail("--culture needs a culture name");
            out.culture = v;
        } else if (arg == "--set") {
            // Finding a '=' proves the text isn't empty, so front() is valid. "KEY=" passes with
            // an empty value, "=x" does not.
            if (!value(v) || v.find('=') == std::string_view::npos || v.front() == '=') {
                return fail("--set needs KEY=VALUE");
            }
            out.settings.emplace_back(v);
        } else if (arg == "--seed") {
            // Parsed into a local because out.seed is optional: left unset, it stays distinct from
            // an explicit 0.
            int seed = 0;
            if (!value(v) || !ParseInt(v, seed)) return fail("--seed needs a whole number");
            out.seed = seed;
        } else if (arg == "--control-in" || arg == "--control-out") {
            if (!value(v) || v.empty()) return fail(fmt::format("{} needs a file", arg));
            (arg == "--control-in" ? out.controlIn : out.controlOut) = v;
        } else {
            return fail(fmt::format("unknown option '{}'", arg));
        }
    }
    // Checked after the loop because the two options may come in either order.
    if (out.controlIn.empty() != out.controlOut.empty())
        return fail("--control-in and --control-out go together");
    return true;
}
