#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "map_test_fixture.h"
#include "map_view/icon_images.h"
#include "map_utility/key_screens.h"
#include "map_view/key_screens.h"
#include "map_view/map_icons.h"
#include "map_view/map_drawing.h"

namespace vh {
namespace {

using testing::BlockHeight;
using testing::BlockPixel;
using testing::BlockWidth;
using testing::InsideHex;
using testing::MapFixture;
using testing::TileColour;

struct KeyScreen {
    const char* name;
    void (*show)(RunContext&);
    int x1, x2, y1, y2;  // the panel
};
const KeyScreen kKeyScreens[] = {
    {"icon key", ShowIconKey, 184, 472, 127, 336},
    {"population centres", ShowPopCentreKey, 104, 536, 127, 360},
    {"terrain key", ShowTerrainKey, 192, 448, 95, 400},
};

// A busy screen: the map window with labels and icons over a pattern.
void DrawBackground(MapFixture& f) {
    // The formulas vary neighbouring hexes so that a badly restored area would show. Terrain runs
    // from 0 to 7 (column 1, row 1 gives 10 % 8 = 2), Size from 0 to 5 and Alliance from 0 to 3.
    // Roads of 18 is 2 + 16, the E and W sides, in every fifth column.
    for (int r = 1; r <= 39; ++r) {
        for (int c = 1; c <= 44; ++c) {
            f.Map(c, r).Terrain = static_cast<std::int16_t>((c * 7 + r * 3) % 8);
            f.Map(c, r).Roads = static_cast<std::int16_t>(c % 5 == 0 ? 18 : 0);
            f.Hex(c, r).Size = static_cast<std::int16_t>((c + r) % 6);
            f.Hex(c, r).Alliance = static_cast<std::int16_t>(c % 4);
        }
    }
    f.WriteFiles();
    // These 16 rows are the menu bar's band. The pattern changes every three pixels across and on
    // each row down, for example (5 / 3 + 2) % 16 = 3 at x 5, y 2, so a stray or shifted write is
    // visible.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 640; ++x) f.s.screen.SetPixel(x, y, (x / 3 + y) % 16);
    }
    DrawWindowAt(f.s, 4, 5);
    DrawLabelsAt(f.s, 4, 5);
    DrawIconsAt(f.s, 4, 5);
}

// By the time a show function returns, the screen has its old pixels back, so the panel can be
// examined only in the last frame the host was given.
std::vector<std::uint8_t> FrameOf(const ScriptedHost& host) { return host.LastFrame(); }

TEST(KeyScreens, CloseOnAKeyAndPutEveryPixelBack) {
    for (const KeyScreen& k : kKeyScreens) {
        SCOPED_TRACE(k.name);
        MapFixture f;
        DrawBackground(f);
        const auto before = f.Screen();
        // More keys than one are queued because a key that arrives too early is dropped and does
        // not close the panel. Steps left over do no harm, as nothing polls after the call.
        for (int i = 0; i < 6; ++i) f.host.Then(Key('x'));
        ASSERT_NO_THROW(k.show(f.s));
        EXPECT_EQ(f.Screen(), before);
        // What was shown while waiting: the panel, and nothing of the menu bar touched.
        const auto shown = FrameOf(f.host);
        // Stops the test before the indexing below could run past a frame of another size.
        ASSERT_EQ(shown.size(), before.size());
        int changed = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
                if (shown[i] == before[i]) continue;
                ++changed;
                ASSERT_GE(y, k.y1 - 3);
                ASSERT_LE(y, k.y2 + 3);
                ASSERT_GE(x, k.x1);
                ASSERT_LE(x, k.x2);
            }
        }
        // More than half of the panel's area must differ from the map, which proves that a panel
        // was really shown. For the icon key that is 288 * 209 / 2 = 30096 pixels.
        EXPECT_GT(changed, (k.x2 - k.x1) * (k.y2 - k.y1) / 2);
        EXPECT_GE(k.y1 - 3, 16);
        // Besides the pixels, the glyph table in use must be the inverted one again, or text drawn
        // later would use the wrong glyphs.
        EXPECT_EQ(f.s.screen.GlyphTable(), f.s.glyphs.InvertedGlyphTable);
    }
}

TEST(KeyScreens, AKeyAlreadyWaitingDoesNotCloseThem) {
    for (const KeyScreen& k : kKeyScreens) {
        SCOPED_TRACE(k.name);
        MapFixture f;
        DrawBackground(f);
        const auto before = f.Screen();
        f.host.Then(Key('y'));
        f.s.input.AltPressed();  // a poll: the key is in the buffer before the panel opens
        EXPECT_THROW(k.show(f.s), HostInputEnded);
        // Even left by the end of input, the panel put its pixels back.
        EXPECT_EQ(f.Screen(), before);
    }
}

TEST(KeyScreens, AClickClosesThem) {
    for (const KeyScreen& k : kKeyScreens) {
        SCOPED_TRACE(k.name);
        MapFixture f;
        DrawBackground(f);
        const auto before = f.Screen();
        // The Idle steps leave room for the polls made as the panel opens and closes. The point
        // (320, 240) lies inside all three panels, so this says nothing about clicks outside them.
        f.host.Then(Idle()).Then(Idle()).Then(Click(320, 240)).Then(Idle()).Then(Idle());
        ASSERT_NO_THROW(k.show(f.s));
        EXPECT_EQ(f.Screen(), before);
    }
}

// A button held down as the panel opens does not close it when released;
// only a new click does.
TEST(KeyScreens, AButtonHeldAsTheyOpenMustBeReleasedFirst) {
    for (const KeyScreen& k : kKeyScreens) {
        for (const bool clickAgain : {false, true}) {
            SCOPED_TRACE(::testing::Message() << k.name << (clickAgain ? ", clicked again" : ", only released"));
            MapFixture f;
            DrawBackground(f);
            const auto before = f.Screen();
            f.host.Then(MoveTo(300, 300)).Then(Press());
            f.s.input.AltPressed();
            f.s.input.AltPressed();  // two polls: the button is down before the panel opens
            f.host.Then(Idle()).Then(Idle()).Then(Release()).Then(Idle()).Then(Idle());
            if (clickAgain) f.host.Then(Press()).Then(Idle()).Then(Release()).Then(Idle()).Then(Idle());
            if (clickAgain) {
                EXPECT_NO_THROW(k.show(f.s));
            } else {
                EXPECT_THROW(k.show(f.s), HostInputEnded);
            }
            EXPECT_EQ(f.Screen(), before);
        }
    }
}

// The drawing the session shows is the drawing layer's own: drawn onto a copy
// of the screen, blank or busy, it gives the frame shown while waiting.
TEST(KeyScreens, TheSessionShowsTheDrawingLayersKeyScreens) {
    const struct {
        void (*show)(RunContext&);
        MapKeyScreen key;
    } screens[] = {
        {ShowIconKey, MapKeyScreen::Icons},
        {ShowPopCentreKey, MapKeyScreen::PopCentres},
        {ShowTerrainKey, MapKeyScreen::Terrain},
    };
    for (const auto& k : screens) {
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(k.key) << (busy ? " over the map" : " on black"));
            MapFixture f;
            if (busy) DrawBackground(f);
            Surface drawn = f.s.screen;
            DrawKeyScreen(drawn, k.key, f.s.glyphs.InvertedGlyphTable, TerrainTilePatterns());
            for (int i = 0; i < 4; ++i) f.host.Then(Key('x'));
            ASSERT_NO_THROW(k.show(f.s));
            const auto shown = FrameOf(f.host);
            ASSERT_NE(shown, f.Screen());  // the frame is the panel's, not the screen put back
            EXPECT_TRUE(std::equal(shown.begin(), shown.end(), drawn.Pixels().begin(), drawn.Pixels().end()));
        }
    }
}

// x and y give the picture's top left pixel. Every pixel of the block is compared, background
// included, so the picture must lie on the panel unaltered. A failed ASSERT leaves this helper
// only, and the caller goes on to its next icon.
void ExpectIconIn(const std::vector<std::uint8_t>& frame, int icon, int x, int y) {
    SCOPED_TRACE(::testing::Message() << "icon " << icon << " at " << x << "," << y);
    const ImageBlock& b = IconImage(icon);
    for (int r = 0; r < BlockHeight(b); ++r) {
        for (int c = 0; c < BlockWidth(b); ++c) {
            ASSERT_EQ(frame[static_cast<std::size_t>(y + r) * 640 + x + c], BlockPixel(b, c, r));
        }
    }
}

TEST(KeyScreens, IconKeyPictures) {
    MapFixture f;
    f.host.Then(Key('x')).Then(Key('x')).Then(Key('x')).Then(Key('x'));
    ShowIconKey(f.s);
    const auto frame = FrameOf(f.host);
    struct At {
        int x, y, icon;
    };
    // The left column starts two pixels further left on each row, from 267 to 259, while the right
    // column stays at 432. The icon numbers on the right do not follow the rows: 27 to 29 come
    // before 25 and 26.
    const At kPictures[] = {{267, 160, 20}, {265, 192, 21}, {263, 224, 22}, {261, 256, 23}, {259, 288, 24},
                            {432, 162, 27}, {432, 194, 28}, {432, 226, 29}, {432, 258, 25}, {432, 290, 26},
                            {267, 322, 30}, {432, 322, 31}};
    for (const At& a : kPictures) ExpectIconIn(frame, a.icon, a.x, a.y);
    // The separator under the title.
    EXPECT_EQ(frame[static_cast<std::size_t>(127 + 18) * 640 + 300], 0);
    // The line is two rows of colour 3, at y 146 and 147. The rows of colour 0 on either side fix
    // its thickness.
    EXPECT_EQ(frame[static_cast<std::size_t>(127 + 19) * 640 + 300], 3);
    EXPECT_EQ(frame[static_cast<std::size_t>(127 + 20) * 640 + 300], 3);
    EXPECT_EQ(frame[static_cast<std::size_t>(127 + 21) * 640 + 300], 0);
}

TEST(KeyScreens, PopulationCentrePicturesShareTheirColumnCentres) {
    MapFixture f;
    f.host.Then(Key('x')).Then(Key('x')).Then(Key('x')).Then(Key('x'));
    ShowPopCentreKey(f.s);
    const auto frame = FrameOf(f.host);
    constexpr int kCentres[4] = {239, 327, 415, 495};
    constexpr int kRowsY[5] = {208, 240, 272, 304, 336};
    // Alliance 0 comes last on the panel, under "Unknown", though its icon is the first of each
    // size.
    constexpr int kAllianceOfColumn[4] = {1, 2, 3, 0};
    for (int size = 1; size <= 5; ++size) {
        for (int col = 0; col < 4; ++col) {
            // Each size has four icons in a row, one per alliance. Size 2 in the third column
            // gives 4 * 1 + 3 = 7, and the highest used here is 4 * 4 + 3 = 19.
            const int icon = 4 * (size - 1) + kAllianceOfColumn[col];
            const int width = BlockWidth(IconImage(icon));
            ExpectIconIn(frame, icon, kCentres[col] - width / 2, kRowsY[size - 1]);
        }
    }
}

// The texts as the player sees them, read back from the cells of the frame
// shown while the panel waits. Blanks are skipped: pictures go over some.
TEST(KeyScreens, TextsInTheirCells) {
    struct Text {
        int row, column;
        std::string_view text;
    };
    struct Case {
        void (*show)(RunContext&);
        std::vector<Text> texts;
    };
    const Case kCases[] = {
        {ShowIconKey,
         {{9, 39, "Icon Key"},
          {11, 27, "Tower            Free Army"},
          {13, 28, "Fort            Dark Army"},
          {15, 26, "Castle         Neutral Army"},
          {17, 28, "Keep               Harbor"},
          {19, 25, "Citadel                 Port"},
          {21, 26, "Hidden              Capital"}}},
        {ShowPopCentreKey,
         {{9, 33, "Population Centers"},
          {11, 29, "Free       Dark"},
          {12, 28, "People    Servants   Neutrals   Unknown"},
          {14, 21, "Camp"},
          {16, 18, "Village"},
          {18, 21, "Town"},
          {20, 15, "Major Town"},
          {22, 21, "City"}}},
        {ShowTerrainKey,
         {{7, 35, "Terrain Key"},
          {9, 27, "Seas       Coastal     Plains"},
          {15, 27, "Hills     Mountains     Swamp"},
          {21, 26, "Desert      Forest       Shore"}}},
    };
    for (const Case& c : kCases) {
        MapFixture f;
        f.host.Then(Key('x')).Then(Key('x')).Then(Key('x')).Then(Key('x'));
        c.show(f.s);
        const auto frame = FrameOf(f.host);
        Surface shown;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) shown.SetPixel(x, y, frame[static_cast<std::size_t>(y) * 640 + x]);
        }
        shown.SetGlyphTable(f.s.glyphs.InvertedGlyphTable);
        for (const Text& t : c.texts) {
            SCOPED_TRACE(t.text);
            for (std::size_t i = 0; i < t.text.size(); ++i) {
                if (t.text[i] == ' ') continue;
                EXPECT_EQ(shown.ReadTextCell(t.row, t.column + static_cast<int>(i)), t.text[i]) << "at " << i;
            }
            // Nothing of the text runs on past its last character.
            EXPECT_EQ(shown.ReadTextCell(t.row, t.column + static_cast<int>(t.text.size())), ' ');
            EXPECT_EQ(shown.ReadTextCell(t.row, t.column - 1), ' ');
        }
    }
}

TEST(KeyScreens, TerrainSamplesAreFilledHexes) {
    MapFixture f;
    f.host.Then(Key('x')).Then(Key('x')).Then(Key('x')).Then(Key('x'));
    ShowTerrainKey(f.s);
    const auto frame = FrameOf(f.host);
    struct SampleAt {
        int x, y, tile;
    };
    const SampleAt kSamples[] = {{224, 145, 0}, {320, 145, 1}, {416, 145, 2}, {224, 241, 3}, {320, 241, 4},
                                 {416, 241, 5}, {224, 337, 6}, {320, 337, 7}, {416, 337, 8}};
    for (const SampleAt& j : kSamples) {
        SCOPED_TRACE(j.tile);
        // Mismatches are counted and checked once, so a wrong fill gives one failure for each
        // sample instead of one for each pixel.
        int wrong = 0;
        for (int r = 0; r < 54; ++r) {
            for (int dx = -21; dx <= 21; ++dx) {
                const int px = j.x + dx, py = j.y + r;
                const int got = frame[static_cast<std::size_t>(py) * 640 + px];
                if (InsideHex(dx, r)) {
                    // Sample 0 is plain colour 9; the others must match their tile. The tile is
                    // looked up by screen position, not by the offset within the hex, so the
                    // pattern does not restart at each sample's corner.
                    const int want = j.tile == 0 ? 9 : TileColour(f.s.TerrainTiles[static_cast<std::size_t>(j.tile)], px, py);
                    wrong += got != want;
                } else if (r == 0 && dx == 0) {
                    wrong += got != 11;  // the outline has the panel's colour
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Shore and Plains samples look alike but are not the same.
    bool differ = false;
    // Compares the same offsets in the samples at (416, 145) and (416, 337), tiles 2 and 8. The
    // range keeps to the middle rows, away from the outlines, so a difference must come from the
    // fills.
    for (int r = 15; r < 38; ++r) {
        for (int dx = -20; dx <= 20; ++dx) {
            differ = differ || frame[static_cast<std::size_t>(145 + r) * 640 + 416 + dx] !=
                                   frame[static_cast<std::size_t>(337 + r) * 640 + 416 + dx];
        }
    }
    EXPECT_TRUE(differ);
}

}  // namespace
}  // namespace vh
