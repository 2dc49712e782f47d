// The arithmetic of the window host: where the screen sits in a window, how
// the pointer finds its way back to screen pixels, the conversion of colour
// indices to window pixels, and the speaker's square waves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "surface/square_wave.h"
#include "surface/window_frame.h"

namespace {

using vh::Viewport;

// The screen at a whole scale, its corner at (x, y).
Viewport At(int x, int y, int scale) { return {x, y, scale, 640 * scale, 480 * scale}; }

// The screen is 640 by 480 and the smaller of the two whole quotients decides: 1920 by 1048 gives
// 3 across but 2 down, so 2. One pixel short of a multiple loses a step, as 1279 by 959 shows, and
// a window smaller than the screen still gets 1, not 0.
TEST(LargestScale, IsTheLargestWholeScaleThatFits) {
    struct Case {
        int w, h, scale;
    };
    const Case cases[] = {
        {640, 480, 1},   {1279, 959, 1}, {1280, 960, 2},  {1280, 992, 2},  {1920, 1048, 2},
        {2560, 1408, 2}, {2560, 1440, 3}, {3840, 2128, 4}, {5000, 960, 2}, {320, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(vh::LargestScale(c.w, c.h), c.scale);
    }
}

TEST(FitScreen, CentresTheLargestScaleWithBlackBarsAround) {
    struct Case {
        int w, h;
        Viewport v;
    };
    const Case cases[] = {
        {640, 480, At(0, 0, 1)},       {1280, 960, At(0, 0, 2)},     {1300, 1000, At(10, 20, 2)},
        {1920, 1080, At(320, 60, 2)},  {700, 2000, At(30, 760, 1)},  {1919, 1440, At(319, 240, 2)},
        {1921, 1441, At(0, 0, 3)},
        // Smaller than the screen: shrunk to fit, its shape kept.
        {600, 400, {33, 0, 1, 533, 400}}, {600, 2000, {0, 775, 1, 600, 450}}, {490, 368, {0, 0, 1, 490, 367}},
        {640, 479, {1, 0, 1, 638, 479}},  {100, 70, {3, 0, 1, 93, 70}},        {0, 0, {0, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        const Viewport v = vh::FitScreen(c.w, c.h);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(v.Shrunk(), c.w < 640 || c.h < 480);
    }
}

TEST(WindowToScreen, GivesScreenPixelsWhateverTheScaleAndLetterbox) {
    struct Case {
        Viewport v;
        int wx, wy;
        vh::ScreenPoint p;
    };
    const Viewport shrunk{33, 0, 1, 533, 400};  // on a 600 x 400 screen
    const Case cases[] = {
        {At(0, 0, 1), 0, 0, {0, 0}},          {At(0, 0, 1), 639, 479, {639, 479}},
        {At(0, 0, 2), 201, 101, {100, 50}},   {At(320, 60, 2), 320, 60, {0, 0}},
        {At(320, 60, 2), 321, 61, {0, 0}},    {At(320, 60, 2), 322, 62, {1, 1}},
        {At(320, 60, 2), 1599, 1019, {639, 479}},
        // In the bars: the nearest edge of the screen.
        {At(320, 60, 2), 0, 0, {0, 0}},       {At(320, 60, 2), 319, 500, {0, 220}},
        {At(320, 60, 2), 1919, 1079, {639, 479}}, {At(320, 60, 2), 1600, 59, {639, 0}},
        {At(10, 20, 3), 13, 23, {1, 1}},      {At(10, 20, 3), 12, 22, {0, 0}},
        {At(0, 0, 1), -5, -1, {0, 0}},
        // Shrunk: 533 window pixels to 640 screen pixels, 400 to 480.
        {shrunk, 33, 0, {0, 0}},              {shrunk, 565, 399, {639, 479}},
        {shrunk, 33 + 266, 200, {320, 240}},  {shrunk, 33 + 5, 5, {6, 6}},
        {shrunk, 10, 200, {0, 240}},          {shrunk, 590, 200, {639, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.v.scale << " at " << c.wx << "," << c.wy);
        EXPECT_EQ(vh::WindowToScreen(c.v, c.wx, c.wy), c.p);
    }
}

// A window of w x h pixels of type P, pre-filled with a mark that a
// conversion must not touch outside the screen's place.
template <typename P>
struct Window {
    int w, h;
    std::vector<P> pixels;
    Window(int width, int height, P mark) : w(width), h(height), pixels(std::size_t(width) * height, mark) {}
    std::uint8_t* At(int x, int y) { return reinterpret_cast<std::uint8_t*>(&pixels[std::size_t(y) * w + x]); }
    int Pitch() const { return w * int(sizeof(P)); }
    P Pixel(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
};

template <typename Lut>
Lut TestLut() {
    Lut lut{};
    // Every byte of a pixel differs between the colours.
    for (std::uint32_t i = 0; i < lut.size(); ++i) {
        // For i = 1 this gives 0x8125EE11, of which a 16-bit table keeps 0xEE11. The mark 0xBEEF
        // cannot equal an entry of either table, because the second byte of an entry repeats one
        // hex digit and 0xBE does not.
        const std::uint32_t v = (i * 0x11) | ((15 - i) * 0x11) << 8 | ((i * 37) & 255) << 16 | (0x80 + i) << 24;
        lut[i] = static_cast<typename Lut::value_type>(v);
    }
    return lut;
}

// Frames 3 rows high with indices above 15 too: 5 wide (odd), 16 wide (one
// block of sixteen) and 37 wide (blocks and a tail).
std::vector<std::uint8_t> TestFrame(int width) {
    std::vector<std::uint8_t> f(std::size_t(width) * 3);
    // The first part runs from 0 to 20, and where i is a multiple of 11 another 32 is added. Byte
    // 11 is (77 + 3) % 21 + 32 = 49, which must come out as colour 49 & 15 = 1.
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 21 + (i % 11 == 0 ? 32 : 0));
    return f;
}

template <typename P, typename Lut>
void CheckConversion(int scale, int firstRow, int lastRow, int kW = 5) {
    SCOPED_TRACE(::testing::Message() << "width " << kW << " scale " << scale << " rows " << firstRow << ".."
                                      << lastRow);
    const std::vector<std::uint8_t> frame = TestFrame(kW);
    constexpr int kH = 3, kX = 3, kY = 2;
    const P mark = static_cast<P>(0xBEEF);
    // The margins, 3 and 4 pixels at the sides and 2 and 3 rows above and below, hold the mark, so
    // writes just outside the screen's place show up there.
    Window<P> win(kX + kW * scale + 4, kY + kH * scale + 3, mark);
    const Lut lut = TestLut<Lut>();
    vh::ConvertFrame(frame, kW, firstRow, lastRow, lut, scale, win.At(kX, kY), win.Pitch());
    for (int y = 0; y < win.h; ++y) {
        for (int x = 0; x < win.w; ++x) {
            const int sx = (x - kX) / scale, sy = (y - kY) / scale;
            // The tests on x and y are needed beside those on sx and sy because integer division
            // rounds toward zero: at scale 2, x = 2 gives (2 - 3) / 2 = 0, which would take a
            // margin pixel for column 0.
            const bool converted = x >= kX && y >= kY && sx < kW && sy < kH && sy >= firstRow && sy <= lastRow;
            const P want = converted ? lut[frame[std::size_t(sy) * kW + sx] & 15] : mark;
            ASSERT_EQ(win.Pixel(x, y), want) << "window pixel " << x << "," << y;
        }
    }
}

TEST(ConvertFrame, EveryScreenPixelBecomesASquareOfItsColour) {
    for (int width : {5, 16, 37}) {
        for (int scale : {1, 2, 3, 4}) {
            CheckConversion<std::uint32_t, vh::PixelLut32>(scale, 0, 2, width);
            CheckConversion<std::uint16_t, vh::PixelLut16>(scale, 0, 2, width);
        }
    }
}

// The row range includes both ends. The destination stays the place of row 0 even when firstRow is
// higher: row 1 at scale 3 begins three window rows below the pointer passed in.
TEST(ConvertFrame, ConvertsOnlyTheRowsAskedFor) {
    for (int scale : {1, 2, 3}) {
        CheckConversion<std::uint32_t, vh::PixelLut32>(scale, 1, 1);
        CheckConversion<std::uint32_t, vh::PixelLut32>(scale, 2, 2);
        CheckConversion<std::uint16_t, vh::PixelLut16>(scale, 0, 1);
        // Rows past the frame are ignored.
        CheckConversion<std::uint32_t, vh::PixelLut32>(scale, 1, 40);
        CheckConversion<std::uint32_t, vh::PixelLut32>(scale, 1, 1, 37);
        CheckConversion<std::uint16_t, vh::PixelLut16>(scale, 2, 2, 37);
    }
}

// The result is one band from the first to the last differing row, unchanged rows between them
// included: pixels 11 and 28 at width 4 lie in rows 2 and 7, giving 2..7. A case whose last is
// below its first stands for no change.
TEST(ChangedRows, FindsTheBandOfRowsThatDiffer) {
    constexpr int kW = 4, kH = 8;
    const std::vector<std::uint8_t> before(kW * kH, 1);
    struct Case {
        std::vector<int> changedPixels;
        int first, last;
    };
    const Case cases[] = {
        {{}, 0, -1},
        {{5 * kW}, 5, 5},
        {{0}, 0, 0},
        {{kW * kH - 1}, 7, 7},
        {{2 * kW + 3, 7 * kW}, 2, 7},
        {{3 * kW + 1, 3 * kW + 2}, 3, 3},
    };
    for (const auto& c : cases) {
        auto after = before;
        for (int i : c.changedPixels) after[i] = 9;
        const vh::RowRange r = vh::ChangedRows(before, after, kW);
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
        if (c.last < c.first) {
            EXPECT_TRUE(r.Empty());
        } else {
            EXPECT_EQ(r.first, c.first);
            EXPECT_EQ(r.last, c.last);
        }
    }
    // Frames of different sizes: all of the new one.
    const std::vector<std::uint8_t> bigger(kW * (kH + 2), 1);
    // Both frames hold nothing but 1s, so the difference in size alone must select rows 0 to 9.
    const vh::RowRange all = vh::ChangedRows(before, bigger, kW);
    EXPECT_EQ(all.first, 0);
    EXPECT_EQ(all.last, kH + 1);
}

TEST(WheelAxis, AddsFractionsOfANotchUpToWholeSteps) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> moves;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"notches of a mouse wheel", {1, 1, -1, 3}, {1, 1, -1, 3}},
        {"quarters", {0.25, 0.25, 0.25, 0.25, 0.25}, {0, 0, 0, 1, 0}},
        {"tenths make a whole notch", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"what is left over counts", {0.7, 0.7, 0.7}, {0, 1, 1}},
        {"turning back starts afresh", {0.9, -0.3, -0.8}, {0, 0, -1}},
        {"a move on the other axis is no turn", {0.6, 0, 0.6}, {0, 0, 1}},
        {"one move of several notches", {-2.5, -0.5}, {-2, -1}},
        {"what SDL should never send", {kInfinity, 0.5, std::nan(""), 0.5}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vh::WheelAxis axis;
        std::vector<int> steps;
        for (const double m : c.moves) steps.push_back(axis.Add(m));
        EXPECT_EQ(steps, c.steps);
    }
}

int SignChanges(const std::vector<std::int16_t>& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i] > 0) != (s[i - 1] > 0);
    return n;
}

TEST(SquareWave, HasTheLengthAndPitchAsked) {
    struct Case {
        int hz;
        double seconds;
        int rate;
        std::size_t samples;
        int signChanges;
    };
    // Lengths round to the nearest sample, and n half-waves give n - 1 sign changes. Half a clock
    // tick, 0.5 / 18.2 s, is 1211.5 samples, so 1212; at 1000 Hz a half-wave lasts 22.05 samples,
    // so 55 of them begin and the sign changes 54 times.
    const Case cases[] = {
        {1000, 1.0, 44100, 44100, 1999},
        {800, 0.5, 44100, 22050, 799},
        {1000, 0.5 / 18.2, 44100, 1212, 54},
        {441, 0.01, 44100, 441, 8},
        {1, 1.0, 8000, 8000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz for " << c.seconds << " s");
        const auto s = vh::SquareWave(c.hz, c.seconds, c.rate, 1000);
        EXPECT_EQ(s.size(), c.samples);
        EXPECT_EQ(SignChanges(s), c.signChanges);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), 1000);
        for (auto v : s) ASSERT_TRUE(v == 1000 || v == -1000);
    }
}

TEST(SquareWave, HalvesAreEvenAtAnExactDivisor) {
    // 441 Hz at 44100: 50 samples high, 50 low.
    const auto s = vh::SquareWave(441, 100.0 / 44100 * 2, 44100, 7);
    ASSERT_EQ(s.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(s[i], (i / 50) % 2 == 0 ? 7 : -7) << i;
}

TEST(SquareWave, SilenceForAPitchTheRateCannotCarry) {
    // 22050 is half the rate, where a half-wave would be a single sample, and already counts as
    // too high. Silence keeps its length, 4410 zeros for 0.1 s, while a duration of 0 or less
    // gives no samples.
    for (int hz : {0, -5, 22050, 30000}) {
        SCOPED_TRACE(hz);
        const auto s = vh::SquareWave(hz, 0.1, 44100, 1000);
        EXPECT_EQ(s.size(), 4410u);
        for (auto v : s) ASSERT_EQ(v, 0);
    }
    EXPECT_TRUE(vh::SquareWave(1000, 0.0, 44100, 1000).empty());
    EXPECT_TRUE(vh::SquareWave(1000, -1.0, 44100, 1000).empty());
}

TEST(SquareWave, ClockTicksAreEighteenPointTwoASecond) {
    EXPECT_DOUBLE_EQ(vh::TicksToSeconds(18.2), 1.0);
    EXPECT_DOUBLE_EQ(vh::TicksToSeconds(9.1), 0.5);
    EXPECT_DOUBLE_EQ(vh::TicksToSeconds(0), 0.0);
}

}  // namespace

#ifdef VH_HAVE_SDL_HOST
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/sdl_window_settings.h"
#include "support/game_dir.h"

namespace {

TEST(WindowSettings, FullScreenIsKeptInTheConfigurationDirectory) {
    vh::testing::GameDir home;
    const auto dir = home.Path() / "config" / "varnholt";
    EXPECT_EQ(vh::ReadWindowSettings(dir), vh::WindowSettings{}) << "no file: the window";
    ASSERT_TRUE(vh::WriteWindowSettings(dir, vh::WindowSettings{true}));
    EXPECT_TRUE(vh::ReadWindowSettings(dir).fullScreen);
    ASSERT_TRUE(vh::WriteWindowSettings(dir, vh::WindowSettings{false}));
    EXPECT_FALSE(vh::ReadWindowSettings(dir).fullScreen);
    {
        std::ofstream out(dir / vh::kWindowSettingsFileName);
        out << "colour=blue\nfull-screen=yes\n";
    }
    EXPECT_TRUE(vh::ReadWindowSettings(dir).fullScreen) << "other lines are passed over";
    {
        std::ofstream out(dir / vh::kWindowSettingsFileName, std::ios::trunc);
        out << "full-screen=no\nfull-screen=yes";
    }
    EXPECT_TRUE(vh::ReadWindowSettings(dir).fullScreen) << "the last line, without its end of line";
    // A settings file that is no regular file is not read: a device of
    // endless bytes would fill the memory looking for the end of a line.
    std::filesystem::remove(dir / vh::kWindowSettingsFileName);
    std::filesystem::create_symlink("/dev/zero", dir / vh::kWindowSettingsFileName);
    EXPECT_EQ(vh::ReadWindowSettings(dir), vh::WindowSettings{});
    std::filesystem::remove(dir / vh::kWindowSettingsFileName);
    EXPECT_FALSE(vh::WriteWindowSettings({}, vh::WindowSettings{true})) << "nowhere to keep it";
    EXPECT_EQ(vh::WindowSettingsNotSaved({}),
              "vh_map: cannot save the window settings: there is no home directory (set HOME or XDG_CONFIG_HOME)");
    EXPECT_EQ(vh::WindowSettingsNotSaved(dir), "vh_map: cannot save the window settings in " + dir.string());
}

// Where the settings are kept, by the environment; a value that is not an
// absolute path counts as not set, as the base directory rules say.
TEST(WindowSettings, TheConfigurationDirectoryFollowsTheEnvironment) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::filesystem::path account = std::filesystem::path(user->pw_dir) / ".config" / "varnholt";
    struct Case {
        const char* config;  // nullptr: unset
        const char* home;
        std::filesystem::path want;
    };
    const Case cases[] = {
        {"/somewhere/config", "/home/ann", "/somewhere/config/varnholt"},
        {"relative", "/home/ann", "/home/ann/.config/varnholt"},
        {nullptr, "/home/ann", "/home/ann/.config/varnholt"},
        {nullptr, nullptr, account},
        {"", "relative", account},
    };
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto put = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    const auto config = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.config ? c.config : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        EXPECT_EQ(vh::WindowSettingsDir(), c.want);
    }
    put("XDG_CONFIG_HOME", config ? config->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
#endif
