// The game's picture in the whole program: while the camera follows the boat, consecutive frames differ by a
// shift of the whole picture and nothing else away from the boat; every window shape is covered edge to edge
// in whole-pixel blocks; and area 1's water turns from the murky look to the clean one as it is cleaned, in
// the colours its water volume names. The HUD is drawn over the world at the screen's own resolution and
// stays put while the world moves, so every check here looks at the world only: the pixels under the HUD's
// rectangles, read from the state dump's layout, are left out.

#include "ScenarioSupport.h"
#include "content/WaterLook.h"
#include "engine/gfx/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using scenario::ScenarioTest;
namespace fs = std::filesystem;

class PictureTest : public ScenarioTest {
protected:
    eng::Image32 ReadShot(const fs::path& path) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(path, image, &error)) << error;
        return image;
    }

    // The component fields of the first component of `type` on the object named `name`.
    static nlohmann::json ComponentFields(const nlohmann::json& state, const std::string& name,
                                          const std::string& type) {
        for (const auto& o : state["objects"]) {
            if (o["name"] != name) continue;
            for (const auto& c : o["components"])
                if (c["type"] == type) return c["fields"];
        }
        return nullptr;
    }
};

bool Same(const eng::Color32& a, const eng::Color32& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

const eng::Color32& At(const eng::Image32& image, int x, int y) {
    return image.texels[static_cast<std::size_t>(y * image.width + x)];
}

// The screen pixels the HUD may draw on: the rectangle of every graphic under a screen-space canvas (the
// HUD's, the touch controls', ...; shown or not, so one dump serves every frame of a run), widened by
// `margin` pixels. Rows count from the bottom, as in the screenshots and in the canvas.
class HudMask {
public:
    HudMask(const nlohmann::json& state, int width, int height, int margin)
        : width_(width), height_(height), covered_(static_cast<std::size_t>(width) * height, false) {
        for (const auto& o : state["objects"]) objects_[o["path"].get<std::string>()] = &o;
        EXPECT_NE(Fields("HUD Canvas", "Canvas"), nullptr) << "no HUD canvas in the dump";
        std::vector<std::string> roots;
        for (const auto& [path, object] : objects_) {
            const nlohmann::json* canvas = Fields(path, "Canvas");
            if (path.find('/') == std::string::npos && canvas && (*canvas)["renderMode"] == 0)
                roots.push_back(path);
        }
        for (const std::string& root : roots) {
            root_ = root;
            boxes_.clear();
            scale_ = (*Fields(root, "Canvas"))["scaleFactor"].get<double>();
            EXPECT_GT(scale_, 0.0) << root;
            if (!(scale_ > 0.0)) continue;
            for (const auto& [path, object] : objects_) {
                if (path.rfind(root + "/", 0) != 0 || !Fields(path, "RectTransform")) continue;
                if (!Drawn(path)) continue;
                const Box box = CanvasBox(path);
                Cover(static_cast<int>(std::floor(box.x0 * scale_)) - margin,
                      static_cast<int>(std::floor(box.y0 * scale_)) - margin,
                      static_cast<int>(std::ceil(box.x1 * scale_)) + margin,
                      static_cast<int>(std::ceil(box.y1 * scale_)) + margin);
                ++graphics_;
            }
        }
        EXPECT_GT(graphics_, 0) << "the screen-space canvases hold no graphic";
    }

    bool operator()(int x, int y) const { return covered_[static_cast<std::size_t>(y * width_ + x)]; }
    double share() const {
        return static_cast<double>(std::count(covered_.begin(), covered_.end(), true)) /
               static_cast<double>(covered_.size());
    }

private:
    struct Box {
        double x0, y0, x1, y1;  // canvas units from the canvas's bottom left
    };

    // Whether the object at `path` puts a graphic on the screen: an image, a label or a raw image with a
    // texture, not fully transparent, on an object that is active and not faded out by a canvas group, itself
    // or any parent (the menus keep their screens and a full-screen tint image in the canvas while closed).
    bool Drawn(const std::string& path) const {
        const nlohmann::json* graphic = Fields(path, "Image");
        if (!graphic) graphic = Fields(path, "TextLabel");
        if (!graphic) {
            graphic = Fields(path, "RawImage");
            if (graphic && (!graphic->contains("texture") || (*graphic)["texture"].is_null())) return false;
        }
        if (!graphic) return false;
        if (graphic->contains("color") && (*graphic)["color"].size() == 4 &&
            (*graphic)["color"][3].get<double>() <= 0.0)
            return false;
        for (std::string at = path;;) {
            const auto it = objects_.find(at);
            if (it != objects_.end()) {
                if (it->second->contains("active") && !(*it->second)["active"].get<bool>()) return false;
                const nlohmann::json* group = Fields(at, "CanvasGroup");
                if (group && group->contains("alpha") && (*group)["alpha"].get<double>() <= 0.0) return false;
            }
            const std::size_t slash = at.rfind('/');
            if (slash == std::string::npos) return true;
            at.resize(slash);
        }
    }

    const nlohmann::json* Fields(const std::string& path, const std::string& type) const {
        const auto it = objects_.find(path);
        if (it == objects_.end()) return nullptr;
        for (const auto& c : (*it->second)["components"])
            if (c["type"] == type) return &c["fields"];
        return nullptr;
    }

    // The rectangle of the object at `path` within its parent's, as the layout places it: anchors, pivot,
    // size and position, and the object's own scale about its pivot. A rotated element is covered by the
    // square its rectangle turns in.
    Box CanvasBox(const std::string& path) {
        if (const auto it = boxes_.find(path); it != boxes_.end()) return it->second;
        Box box{0.0, 0.0, width_ / scale_, height_ / scale_};
        if (path != root_) {
            std::string parentPath = path.substr(0, path.rfind('/'));
            while (parentPath != root_ && !Fields(parentPath, "RectTransform"))
                parentPath = parentPath.substr(0, parentPath.rfind('/'));
            const Box parent = CanvasBox(parentPath);
            const nlohmann::json& f = *Fields(path, "RectTransform");
            const nlohmann::json& object = *objects_.at(path);
            double lo[2];
            double hi[2];
            const double parentLow[2] = {parent.x0, parent.y0};
            const double parentSize[2] = {parent.x1 - parent.x0, parent.y1 - parent.y0};
            bool rotated = false;
            for (const auto& e : object["euler"]) rotated = rotated || std::abs(e.get<double>()) > 1e-3;
            for (int axis = 0; axis < 2; ++axis) {
                const double anchorMin = f["anchorMin"][axis].get<double>();
                const double anchorMax = f["anchorMax"][axis].get<double>();
                const double pivot = f["pivot"][axis].get<double>();
                const double scale = std::max(std::abs(object["scale"][axis].get<double>()), 1.0);
                const double size =
                    (anchorMax - anchorMin) * parentSize[axis] + f["sizeDelta"][axis].get<double>();
                const double low = parentLow[axis] + parentSize[axis] * anchorMin;
                const double high = parentLow[axis] + parentSize[axis] * anchorMax;
                const double at = low + (high - low) * pivot + f["anchoredPosition"][axis].get<double>();
                lo[axis] = at - pivot * size * scale;
                hi[axis] = at + (1.0 - pivot) * size * scale;
                if (rotated) {
                    const double reach =
                        std::hypot(f["sizeDelta"][0].get<double>(), f["sizeDelta"][1].get<double>()) * scale;
                    lo[axis] = std::min(lo[axis], at - reach);
                    hi[axis] = std::max(hi[axis], at + reach);
                }
            }
            box = {lo[0], lo[1], hi[0], hi[1]};
        }
        boxes_[path] = box;
        return box;
    }

    void Cover(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x)
                covered_[static_cast<std::size_t>(y * width_ + x)] = true;
    }

    int width_;
    int height_;
    std::string root_;
    double scale_ = 1.0;
    int graphics_ = 0;
    std::vector<bool> covered_;
    std::map<std::string, const nlohmann::json*> objects_;
    std::map<std::string, Box> boxes_;
};

// Which pixels of a frame to compare.
struct Region {
    const HudMask* hud = nullptr;  // pixels the HUD may cover are left out
    bool leaveOutCentre = false;   // the middle quarter of the width and half of the height are left out
};

bool InRegion(const Region& region, const eng::Image32& image, int x, int y) {
    if (region.hud && (*region.hud)(x, y)) return false;
    if (region.leaveOutCentre && x >= image.width * 3 / 8 && x < image.width * 5 / 8 &&
        y >= image.height / 4 && y < image.height * 3 / 4)
        return false;
    return true;
}

// The share of the region's pixels of `b` equal to the pixel of `a` that lies (dx, dy) away, over the pixels
// that have a partner inside the region; every `step`-th pixel in each direction.
double EqualShare(const eng::Image32& a, const eng::Image32& b, int dx, int dy, const Region& region,
                  int step) {
    long equal = 0;
    long total = 0;
    for (int y = std::max(0, -dy); y < std::min(a.height, a.height - dy); y += step) {
        for (int x = std::max(0, -dx); x < std::min(a.width, a.width - dx); x += step) {
            if (!InRegion(region, b, x, y) || !InRegion(region, a, x + dx, y + dy)) continue;
            ++total;
            if (Same(At(a, x + dx, y + dy), At(b, x, y))) ++equal;
        }
    }
    return total > 0 ? static_cast<double>(equal) / static_cast<double>(total) : 0.0;
}

struct Shift {
    int dx = 0;
    int dy = 0;
    double share = 0.0;
};

// The whole-pixel shift of `a` that matches `b` best over the world outside the HUD, searched within ±range
// pixels.
Shift BestShift(const eng::Image32& a, const eng::Image32& b, const HudMask& hud, int range) {
    const Region world{&hud, false};
    Shift best;
    for (int dy = -range; dy <= range; ++dy) {
        for (int dx = -range; dx <= range; ++dx) {
            const double share = EqualShare(a, b, dx, dy, world, 3);
            if (share > best.share) best = {dx, dy, share};
        }
    }
    best.share = EqualShare(a, b, best.dx, best.dy, world, 1);
    return best;
}

// A camera that glides after the boat moves the picture by whole screen pixels between frames: static
// scenery never changes, so frame n + 1 is frame n shifted, apart from what moves itself (the boat in the
// middle of the picture with its wake and the oil it takes, the windmills' blades, a lamp's flicker). Away
// from the middle the world must match all but exactly: drawn without the camera's snapping, the same
// frames match there only at 0.94 to 0.96, as every edge steps on its own frame.
TEST_F(PictureTest, ConsecutiveFramesOfAMovingCameraDifferByAWholePictureShift) {
    // Pairs inside one step of the water's animation (it steps every 10 frames at 0.02 s), along the drive:
    // straight ahead, turning, and straight again.
    const std::vector<int> firsts = {104, 164, 204, 264, 314};
    const fs::path dump = Dir() / "state.json";
    std::vector<std::string> arguments = {"--headless",
                                          "--size",
                                          "1280x720",
                                          "--frames",
                                          "320",
                                          "--fixed-dt",
                                          "0.02",
                                          "--data-dir",
                                          Data(),
                                          "--input-script",
                                          ShippedScript("picture-drive.jsonl"),
                                          "--dump-state",
                                          dump.string()};
    for (int f : firsts) {
        for (int frame : {f, f + 1}) {
            arguments.push_back("--screenshot");
            arguments.push_back(std::to_string(frame) + ":" +
                                (Dir() / (std::to_string(frame) + ".png")).string());
        }
    }
    const scenario::RunResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const HudMask hud(nlohmann::json::parse(scenario::ReadFile(dump)), 1280, 720, 4);
    EXPECT_LT(hud.share(), 0.4) << "the HUD hides most of the world: the comparison proves little";
    int moving = 0;
    for (int f : firsts) {
        const eng::Image32 a = ReadShot(Dir() / (std::to_string(f) + ".png"));
        const eng::Image32 b = ReadShot(Dir() / (std::to_string(f + 1) + ".png"));
        ASSERT_EQ(a.width, 1280);
        ASSERT_EQ(b.width, 1280);
        ASSERT_EQ(a.height, 720);
        ASSERT_EQ(b.height, 720);
        const Shift s = BestShift(a, b, hud, 12);
        if (s.dx != 0 || s.dy != 0) ++moving;
        EXPECT_GE(s.share, 0.95) << "frames " << f << " and " << f + 1 << " shifted by " << s.dx << ", "
                                 << s.dy;
        EXPECT_GE(EqualShare(a, b, s.dx, s.dy, Region{&hud, true}, 1), 0.99)
            << "static scenery changed between frames " << f << " and " << f + 1;
    }
    EXPECT_GE(moving, 3) << "the camera hardly moved: the drive proves nothing";
}

// Whole-pixel blocks: every colour change of the world along a row falls on one column phase modulo the block
// size, and along a column on one row phase.
void ExpectWholeBlocks(const eng::Image32& image, const HudMask& hud, int block, const std::string& label) {
    std::map<int, int> columnPhases;
    std::map<int, int> rowPhases;
    for (int y = 0; y < image.height; y += 5) {
        for (int x = 1; x < image.width; ++x)
            if (!hud(x - 1, y) && !hud(x, y) && !Same(At(image, x - 1, y), At(image, x, y)))
                ++columnPhases[x % block];
    }
    for (int x = 0; x < image.width; x += 5) {
        for (int y = 1; y < image.height; ++y)
            if (!hud(x, y - 1) && !hud(x, y) && !Same(At(image, x, y - 1), At(image, x, y)))
                ++rowPhases[y % block];
    }
    EXPECT_EQ(columnPhases.size(), 1u) << label << ": colour changes on more than one column phase";
    EXPECT_EQ(rowPhases.size(), 1u) << label << ": colour changes on more than one row phase";
}

TEST_F(PictureTest, EveryWindowShapeIsCoveredEdgeToEdgeInWholePixelBlocks) {
    struct Case {
        int width;
        int height;
        int ratio;  // screen pixels per art pixel
    };
    const Case cases[] = {{1280, 720, 4}, {1920, 1080, 6}, {1288, 728, 4}, {800, 1280, 4}, {1000, 1000, 5}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const fs::path shot = Dir() / (size + ".png");
        const fs::path dump = Dir() / (size + ".json");
        const fs::path report = Dir() / (size + "-report.json");
        const scenario::RunResult run =
            Run({"--headless", "--size", size, "--frames", "122", "--fixed-dt", "0.02", "--data-dir", Data(),
                 "--input-script", ShippedScript("picture-drive.jsonl"), "--screenshot",
                 "120:" + shot.string(), "--dump-state", dump.string(), "--frame-report", report.string()});
        ASSERT_EQ(run.exitCode, 0) << size << ": " << run.err;
        const nlohmann::json data = ComponentFields(nlohmann::json::parse(scenario::ReadFile(dump)),
                                                    "Main Camera", "VantrelAdditionalCameraData");
        ASSERT_FALSE(data.is_null()) << size;
        EXPECT_EQ(data["pixelRatio"].get<double>(), c.ratio) << size;
        EXPECT_GE(data["visibleResolution"][0].get<int>() * c.ratio, c.width) << size;
        EXPECT_GE(data["visibleResolution"][1].get<int>() * c.ratio, c.height) << size;
        const eng::Image32 image = ReadShot(shot);
        ASSERT_EQ(image.width, c.width) << size;
        ASSERT_EQ(image.height, c.height) << size;
        const HudMask hud(nlohmann::json::parse(scenario::ReadFile(dump)), c.width, c.height, c.ratio);
        EXPECT_LT(hud.share(), 0.4) << size << ": the HUD hides most of the world";
        ExpectWholeBlocks(image, hud, c.ratio, size);
        // Edge to edge: the final upscale's first and last screen pixels on each axis sample inside the
        // pixel-art picture (with its margin), so no edge row or column is smeared over the rest.
        const nlohmann::json globals =
            nlohmann::json::parse(scenario::ReadFile(report))["cameras"][0]["globals"];
        const nlohmann::json& upscale = globals["_PixelArtUpscaleData"];
        const nlohmann::json& buffer = globals["_CameraBufferSize"];
        const double ratio = upscale[3].get<double>() / upscale[2].get<double>();
        EXPECT_EQ(ratio, c.ratio) << size;
        const int screen[2] = {c.width, c.height};
        for (int axis = 0; axis < 2; ++axis) {
            const double source = buffer[2 + axis].get<double>();
            const double shift = upscale[axis].get<double>();
            const double first = (0.5 - screen[axis] * 0.5) / ratio + source * 0.5 + shift;
            const double last = (screen[axis] - 0.5 - screen[axis] * 0.5) / ratio + source * 0.5 + shift;
            EXPECT_GE(first, 0.0) << size << " axis " << axis;
            EXPECT_LT(last, source) << size << " axis " << axis;
        }
    }
}

// The share of the world outside the HUD drawn in one of `ramp`'s colours as the picture shows them. The
// coast's grade, the sun's one-shade shadow and the lamps' pools move every colour of the water a little, so
// a pixel counts for `ramp` when the nearest of `ramp`'s and `other`'s colours is one of `ramp`'s, each
// channel within `kGradeTolerance` of its sRGB value.
constexpr int kGradeTolerance = 24;
double ShareInRamp(const eng::Image32& image, const HudMask& hud, const std::array<eng::Color, 5>& ramp,
                   const std::array<eng::Color, 5>& other) {
    std::vector<std::pair<eng::Color32, bool>> colours;
    for (const eng::Color& c : ramp) colours.emplace_back(eng::Color32(c), true);
    for (const eng::Color& c : other) colours.emplace_back(eng::Color32(c), false);
    long count = 0;
    long total = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (hud(x, y)) continue;
            ++total;
            const eng::Color32& t = At(image, x, y);
            int best = kGradeTolerance + 1;
            bool inRamp = false;
            for (const auto& [c, mine] : colours) {
                const int d = std::max({std::abs(t.r - c.r), std::abs(t.g - c.g), std::abs(t.b - c.b)});
                if (d < best) {
                    best = d;
                    inRamp = mine;
                }
            }
            if (best <= kGradeTolerance && inRamp) ++count;
        }
    }
    return total > 0 ? static_cast<double>(count) / static_cast<double>(total) : 0.0;
}

// Area 1 starts murky, in the water volume's dirty colour set, and its murk recedes into the warm clean set
// as the run takes its oil: the clean set's share of the picture grows and the murky share falls. The first
// picture is taken once the scene has faded in (1.7 s), before the boat has taken much.
TEST_F(PictureTest, AreaOneWaterTurnsFromItsDirtySetToItsCleanSetAsItIsCleaned) {
    const fs::path before = Dir() / "before.png";
    const fs::path after = Dir() / "after.png";
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run = Run(
        {"--headless", "--size", "640x360", "--frames", "1432", "--fixed-dt", "0.02", "--data-dir", Data(),
         "--input-script", ShippedScript("clean-area-1.jsonl"), "--screenshot", "95:" + before.string(),
         "--screenshot", "1430:" + after.string(), "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json grid = ComponentFields(state, "OilGridManager", "OilGridManager");
    ASSERT_FALSE(grid.is_null());
    const double dirtiness = grid["areaWaterSettings"][0]["dirtiness"].get<double>();
    EXPECT_LE(dirtiness, 0.75) << "the run cleaned little of area 1";

    const eng::Image32 start = ReadShot(before);
    const eng::Image32 end = ReadShot(after);
    ASSERT_EQ(start.width, 640);
    ASSERT_EQ(end.width, 640);
    ASSERT_EQ(start.height, 360);
    ASSERT_EQ(end.height, 360);
    const HudMask hud(state, 640, 360, 2);
    using content::WaterLook;
    const double dirtyBefore = ShareInRamp(start, hud, WaterLook::kDirty, WaterLook::kCleanWarm);
    const double cleanBefore = ShareInRamp(start, hud, WaterLook::kCleanWarm, WaterLook::kDirty);
    const double dirtyAfter = ShareInRamp(end, hud, WaterLook::kDirty, WaterLook::kCleanWarm);
    const double cleanAfter = ShareInRamp(end, hud, WaterLook::kCleanWarm, WaterLook::kDirty);
    EXPECT_GE(dirtyBefore, 0.4) << "a new game's harbour water is murky";
    EXPECT_LE(cleanBefore, 0.1);
    // A new game's murk is everywhere (dirtiness 1); at dirtiness d about d of the murk's patches are left.
    // Where the murk's patches lie is the volume's noise, so the shares are compared loosely here; the water
    // shader's own test measures the share against the dirtiness.
    EXPECT_GE(cleanAfter, cleanBefore + 0.1)
        << "the harbour did not clear: clean " << cleanBefore << " -> " << cleanAfter;
    EXPECT_LE(dirtyAfter, dirtyBefore - 0.1)
        << "the murk did not recede: murky " << dirtyBefore << " -> " << dirtyAfter;
}

}  // namespace
