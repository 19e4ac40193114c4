// Keyed and translucent pictures and the three character slots.
#include <random>

#include "engine/present/pixelwork.h"
#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

// Pure green. It acts as the key only because each helper puts it in the picture's top-left pixel,
// and that pixel's colour is what the blend treats as transparent.
constexpr TColor kKey = RGBColor(0, 255, 0);

// A 5 x 5 picture: key colour around a 3 x 3 block whose centre is away from every key pixel.
TBitmap Block(TColor inside) {
    // The corner (0,0) is key, so it sets the key colour. Pixel (1,2) touches the key pixel (0,2)
    // and is an edge. The centre (2,2) has only block pixels as its four neighbours, so it is
    // copied, not burnt.
    return MakeBitmap(5, 5, [inside](int x, int y) { return x >= 1 && x <= 3 && y >= 1 && y <= 3 ? inside : kKey; });
}

// Reads through the canvas, so the result is a TColor comparable with RGBColor values.
TColor At(const TBitmap& b, int x, int y) { return b.Canvas()->GetPixel(x, y); }

// Worked through with t = 0: the edge is max(0, 100 + p - 255) per channel. Red gives 100 + 200 -
// 255 = 45, green 100 + 100 - 255 < 0 gives 0, and blue gives 0, hence (45, 0, 0).
TEST(KeyedBlend, EdgesAreBurntAndTheInsideCopied) {
    TBitmap work = MakeBitmap(5, 5, [](int, int) { return RGBColor(100, 100, 100); });
    vesk::present::KeyedBlend(work, Block(RGBColor(200, 100, 50)), 0);
    EXPECT_EQ(At(work, 0, 0), RGBColor(100, 100, 100));  // transparent
    EXPECT_EQ(At(work, 1, 2), RGBColor(45, 0, 0));       // beside a key pixel: burnt
    EXPECT_EQ(At(work, 2, 2), RGBColor(200, 100, 50));   // inside: copied
}

// Inside is F = (t * under + (100 - t) * picture) / 100 with under 100 and picture 200. For t = 50
// that is (5000 + 10000) / 100 = 150. The edge burns F against the under pixel. A t of 150 or -5
// falls back to 0, so F = 200 and the edge is 100 + 200 - 255 = 45.
TEST(KeyedBlend, TranslucencyMixesBeforeTheBurn) {
    struct Case {
        int t;
        TColor inside, edge;
    } cases[] = {
        {50, RGBColor(150, 150, 150), RGBColor(0, 0, 0)},      // F = 150; edge max(0, 100 + 150 - 255)
        {100, RGBColor(100, 100, 100), RGBColor(0, 0, 0)},     // inside vanishes; edge 2B - 255 < 0
        {150, RGBColor(200, 200, 200), RGBColor(45, 45, 45)},  // out of range: opaque
        {-5, RGBColor(200, 200, 200), RGBColor(45, 45, 45)},
    };
    for (const Case& c : cases) {
        TBitmap work = MakeBitmap(5, 5, [](int, int) { return RGBColor(100, 100, 100); });
        vesk::present::KeyedBlend(work, Block(RGBColor(200, 200, 200)), c.t);
        EXPECT_EQ(At(work, 2, 2), c.inside) << c.t;
        EXPECT_EQ(At(work, 1, 1), c.edge) << c.t;
    }
    // At t = 100, F equals the under pixel, 200. The edge is then 200 + 200 - 255 = 145, which
    // shows the burn uses the under pixel twice.
    TBitmap bright = MakeBitmap(5, 5, [](int, int) { return RGBColor(200, 200, 200); });
    vesk::present::KeyedBlend(bright, Block(RGBColor(10, 10, 10)), 100);
    EXPECT_EQ(At(bright, 1, 1), RGBColor(145, 145, 145));  // t = 100 edge: 2B - 255
}

// Neighbours beyond the picture's border count as opaque. (2,2) has only opaque neighbours and
// outside ones, so it is copied. (1,0) touches the key corner, so it is burnt to 100 + 200 - 255 =
// 45.
TEST(KeyedBlend, OutsideThePictureIsNotTransparent) {
    // the key colour is the corner; the opposite border pixel has only opaque neighbours inside
    TBitmap picture = MakeBitmap(3, 3, [](int x, int y) { return x == 0 && y == 0 ? kKey : RGBColor(200, 200, 200); });
    TBitmap work = MakeBitmap(3, 3, [](int, int) { return RGBColor(100, 100, 100); });
    vesk::present::KeyedBlend(work, picture, 0);
    EXPECT_EQ(At(work, 2, 2), RGBColor(200, 200, 200));
    EXPECT_EQ(At(work, 1, 0), RGBColor(45, 45, 45));
    // a figure pixel in the top-left corner makes its colour transparent everywhere
    TBitmap figure = MakeBitmap(3, 1, [](int x, int) { return x == 1 ? RGBColor(9, 9, 9) : RGBColor(1, 2, 3); });
    TBitmap under = MakeBitmap(3, 1, [](int, int) { return clWhite; });
    // The key is (1,2,3), read from the figure's top-left pixel, so (2,0) shares it and leaves the
    // white under pixel untouched.
    vesk::present::KeyedBlend(under, figure, 0);
    EXPECT_EQ(At(under, 2, 0), clWhite);
}

// The keyed blend written plainly, four neighbour tests per pixel: the fast one must match it.
void PlainKeyedBlend(TBitmap& work, const TBitmap& picture, int t) {
    // Only the area both bitmaps cover is blended, pixel (x,y) of the picture onto pixel (x,y) of
    // work.
    const int w = std::min(work.Width(), picture.Width()), h = std::min(work.Height(), picture.Height());
    // An empty picture or work bitmap leaves work unchanged.
    if (w <= 0 || h <= 0) return;
    // Translucencies outside 0..100 mean opaque, which the -5, 101 and 150 cases rely on.
    if (t < 0 || t > 100) t = 0;
    // The key is the raw three bytes of the top-left pixel, compared channel by channel. A colour
    // one channel away, such as (0,255,1), is therefore not key.
    const uint8_t* key = picture.ScanLine(0);
    auto isKey = [&](int x, int y) {
        // Positions outside the picture are never key, so border pixels become edges only through
        // real key neighbours.
        if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return false;
        const uint8_t* p = picture.ScanLine(y) + x * 3;
        return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (isKey(x, y)) continue;
            // Only the four orthogonal neighbours count. A key pixel touching only diagonally
            // leaves the pixel un-burnt.
            const bool edge = isKey(x, y - 1) || isKey(x, y + 1) || isKey(x - 1, y) || isKey(x + 1, y);
            const uint8_t* p = picture.ScanLine(y) + x * 3;
            uint8_t* b = work.ScanLine(y) + x * 3;
            for (int ch = 0; ch < 3; ++ch) {
                // t weights the under pixel and 100 - t the picture, with integer division
                // truncating. At t = 0 the picture byte is copied as it is.
                const int f = t > 0 ? (t * b[ch] + (100 - t) * p[ch]) / 100 : p[ch];
                // An edge pixel is burnt as b + f - 255 clamped at 0. No upper clamp is needed,
                // since 255 + 255 - 255 is at most 255.
                b[ch] = static_cast<uint8_t>(edge ? std::max(0, b[ch] + f - 255) : f);
            }
        }
}

// Pictures of random size whose pixels are mostly the key colour or a few others, so that key
// runs, single key pixels, edges at every border and plain insides all occur.
TBitmap RandomPicture(std::mt19937& random, int w, int h) {
    // Besides the key green there are two near-key colours and one far colour. The key itself is
    // whatever colour lands in the corner.
    const TColor palette[] = {RGBColor(0, 255, 0), RGBColor(0, 255, 1), RGBColor(200, 30, 255), RGBColor(1, 254, 0)};
    // pick has eight outcomes, so each palette colour appears about one time in eight and a random
    // colour about half the time.
    std::uniform_int_distribution<int> pick(0, 7), byte(0, 255);
    return MakeBitmap(w, h, [&](int, int) {
        const int n = pick(random);
        return n < 4 ? palette[n] : RGBColor(byte(random), byte(random), byte(random));
    });
}

TEST(KeyedBlend, MatchesThePlainBlendOnRandomPictures) {
    // A fixed seed makes every round and its failure message repeatable.
    std::mt19937 random(14);
    // The picture and the under bitmap get independent sizes, so clipping to the smaller one
    // happens in either direction.
    std::uniform_int_distribution<int> side(1, 70), byte(0, 255);
    // Both range ends are covered, plus 101 and -3, which fall back to opaque.
    const int translucencies[] = {0, 1, 37, 50, 99, 100, 101, -3};
    for (int round = 0; round < 300; ++round) {
        const TBitmap picture = RandomPicture(random, side(random), side(random));
        const TBitmap under = MakeBitmap(side(random), side(random),
                                         [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); });
        // round % 8 cycles through the eight translucencies, so each gets over 37 rounds.
        const int t = translucencies[round % 8];
        // The reference result is taken once from a copy, and each unit's result is compared with
        // it.
        TBitmap plain = under;
        PlainKeyedBlend(plain, picture, t);
        // Every value AvailableUnits returns goes through KeyedBlendAtWith at (0,0), and each must
        // give the same pixels as the plain blend.
        for (auto units : AvailableUnits()) {
            TBitmap fast = under;
            vesk::present::KeyedBlendAtWith(units, fast, 0, 0, picture, t);
            ASSERT_TRUE(SamePixels(fast, plain)) << "round " << round << " t " << t << " units " << int(units);
        }
    }
}

// The plain blend at (left, top) of screen as the drawing was first described: through a work
// bitmap copied out of the screen and back.
TBitmap PlainKeyedBlendAt(const TBitmap& screen, int left, int top, const TBitmap& picture, int t) {
    // The work bitmap is the picture's size. The screen is copied so the caller's bitmap stays
    // unchanged.
    const int w = picture.Width(), h = picture.Height();
    TBitmap plain = screen, work(w, h);
    // The same rectangle is used to copy the screen area out and to copy the blended work back.
    const TRect there = vesk::present::RectAt(left, top, w, h);
    work.Canvas()->CopyRect(Rect(0, 0, w, h), *plain.Canvas(), there);
    PlainKeyedBlend(work, picture, t);
    plain.Canvas()->CopyRect(there, *work.Canvas(), Rect(0, 0, w, h));
    return plain;
}

TEST(KeyedBlend, InPlaceMatchesTheBlendThroughAWorkBitmapAtAnyPlace) {
    // Places run from -50 to 60 on a 48 x 36 screen with sides up to 40. Pictures therefore land
    // wholly inside, across any border or wholly outside.
    std::mt19937 random(1401);
    std::uniform_int_distribution<int> side(1, 40), place(-50, 60), byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        const TBitmap picture = RandomPicture(random, side(random), side(random));
        const TBitmap screen =
            MakeBitmap(48, 36, [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); });
        // Every third round is translucent at 40, and the rest are opaque.
        const int left = place(random), top = place(random), t = round % 3 == 0 ? 40 : 0;
        const TBitmap plain = PlainKeyedBlendAt(screen, left, top, picture, t);
        for (auto units : AvailableUnits()) {
            TBitmap fast = screen;
            vesk::present::KeyedBlendAtWith(units, fast, left, top, picture, t);
            ASSERT_TRUE(SamePixels(fast, plain))
                << "round " << round << " at " << left << "," << top << " units " << int(units);
        }
    }
}

// A picture of w x h whose key pixels come in horizontal runs of random length, about one pixel
// in keyPercent of every hundred; its corner pixel is the key colour. Long runs make whole blocks of
// key pixels and whole plain blocks; short ones make single key pixels between opaque ones.
TBitmap RunsPicture(std::mt19937& random, int w, int h, int keyPercent, int meanRun) {
    // Run lengths run from 1 to 2 * meanRun, averaging meanRun + 0.5. A run is key when percent <
    // keyPercent, so 0 never gives a key run and 100 always does.
    std::uniform_int_distribution<int> percent(0, 99), run(1, 2 * meanRun), byte(0, 255);
    // Random colours are drawn first, and key runs then overwrite them.
    TBitmap picture = MakeBitmap(w, h, [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const int n = run(random);
            const bool key = percent(random) < keyPercent;
            for (int i = 0; i < n && x < w; ++i, ++x)
                if (key) picture.Canvas()->SetPixel(x, y, kKey);
        }
    // Setting the corner last fixes the key colour whatever the runs drew there.
    picture.Canvas()->SetPixel(0, 0, kKey);
    // colours one channel away from the key are no key pixels
    picture.Canvas()->SetPixel(w / 2, h / 2, RGBColor(0, 255, 1));
    return picture;
}

TEST(KeyedBlend, MatchesThePlainBlendForEveryDensityPlaceAndTranslucency) {
    struct Density {
        int keyPercent, meanRun;
    } densities[] = {{0, 1}, {3, 1}, {20, 4}, {50, 2}, {50, 40}, {90, 12}, {100, 1}};
    const int translucencies[] = {0, 1, 50, 99, 100};
    const int kScreenW = 160, kScreenH = 90;
    std::mt19937 random(1402);
    std::uniform_int_distribution<int> side(1, 140), byte(0, 255);
    for (const Density& d : densities)
        for (int t : translucencies)
            for (int place = 0; place < 36; ++place) {
                const TBitmap picture =
                    RunsPicture(random, side(random), side(random) % 70 + 1, d.keyPercent, d.meanRun);
                const int w = picture.Width(), h = picture.Height();
                // inside, over each edge and corner of the screen, along its borders, wholly outside
                const int lefts[] = {(kScreenW - w) / 2, -w / 2, kScreenW - w / 2, -w - 1, 0, kScreenW - w};
                const int tops[] = {(kScreenH - h) / 2, -h / 2, kScreenH - h / 2, kScreenH, 0, kScreenH - h};
                // place % 6 picks the left and place / 6 the top, so the 36 places cover every
                // pairing.
                const int left = lefts[place % 6], top = tops[place / 6];
                const TBitmap screen = MakeBitmap(
                    kScreenW, kScreenH, [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); });
                const TBitmap plain = PlainKeyedBlendAt(screen, left, top, picture, t);
                for (auto units : AvailableUnits()) {
                    TBitmap fast = screen;
                    vesk::present::KeyedBlendAtWith(units, fast, left, top, picture, t);
                    ASSERT_TRUE(SamePixels(fast, plain))
                        << w << "x" << h << " at " << left << "," << top << " t " << t << " key " << d.keyPercent
                        << "% runs " << d.meanRun << " units " << int(units);
                }
            }
}

// Rows much wider than a vector's worth of pixels, clipped at either side or not.
TEST(KeyedBlend, WidePicturesMatchThePlainBlend) {
    std::mt19937 random(1403);
    // Widths from 150 to 1500 on a 1200-wide screen, so some pictures overrun it even at left 0.
    std::uniform_int_distribution<int> width(150, 1500), byte(0, 255);
    for (int round = 0; round < 24; ++round) {
        // Heights of 3 to 6 rows, key share alternating between 30% and 70%, and mean runs of 1 to
        // 9.
        const TBitmap picture = RunsPicture(random, width(random), 3 + round % 4, round % 2 ? 30 : 70, 1 + round % 9);
        const int w = picture.Width();
        const TBitmap screen =
            MakeBitmap(1200, 8, [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); });
        // The picture is flush left, clipped on the left, clipped on the right, or placed at an
        // odd offset of 17.
        const int lefts[] = {0, -w / 3, 1200 - w / 2, 17};
        // A top of -1 clips the first row. Every fifth round is translucent at 30.
        const int left = lefts[round % 4], top = round % 3 - 1, t = round % 5 == 0 ? 30 : 0;
        const TBitmap plain = PlainKeyedBlendAt(screen, left, top, picture, t);
        for (auto units : AvailableUnits()) {
            TBitmap fast = screen;
            vesk::present::KeyedBlendAtWith(units, fast, left, top, picture, t);
            ASSERT_TRUE(SamePixels(fast, plain)) << w << " wide at " << left << "," << top << " units " << int(units);
        }
    }
}

TEST(CharacterNames, SplitAtCommasSkippingBlanksAfterThem) {
    using V = std::vector<std::string>;
    // Blanks after a comma are skipped, but blanks before one stay, as "a " shows. Empty names
    // keep their place, and names past the third are dropped.
    EXPECT_EQ(vesk::present::SplitCharacterNames("a.bmp"), V{"a.bmp"});
    EXPECT_EQ(vesk::present::SplitCharacterNames("a.bmp, \tb.bmp"), (V{"a.bmp", "b.bmp"}));
    EXPECT_EQ(vesk::present::SplitCharacterNames("a ,,c"), (V{"a ", "", "c"}));
    EXPECT_EQ(vesk::present::SplitCharacterNames("a,b,c,d"), (V{"a", "b", "c"}));
    int c[3];
    // For two the centres are 200 and 440. For three they are 106, 320 and 533, a sixth, a half
    // and five sixths of 640 rounded down.
    vesk::present::CharacterCentres(2, c);
    EXPECT_EQ(c[0], 200);
    EXPECT_EQ(c[1], 440);
    vesk::present::CharacterCentres(3, c);
    EXPECT_EQ(c[0], 106);
    EXPECT_EQ(c[1], 320);
    EXPECT_EQ(c[2], 533);
}

class CharactersTest : public PicturesTest {
protected:
    // A character of w x h: key colour in the top-left corner pixel only, the body in colour.
    void Character(const std::string& name, int w, int h, TColor body) {
        // Only (0,0) is transparent. Every other pixel is body colour.
        Write(name, BmpFile(w, h, [body](int x, int y) { return x == 0 && y == 0 ? kKey : body; }));
    }
};

// 200 wide centred on 320 puts the left at 220, and 400 high on the bottom edge puts the top at
// 80. The last column is therefore 419.
TEST_F(CharactersTest, OneCharacterStandsCentredOnTheBottomEdge) {
    Character("even.bmp", 200, 400, RGBColor(10, 20, 30));
    Character("odd.bmp", 201, 400, RGBColor(40, 50, 60));
    form->ShowCharacters("even.bmp");
    EXPECT_EQ(form->CharaCount, 1);
    EXPECT_EQ(BackPixel(220, 80), clWhite);  // the key pixel
    EXPECT_EQ(BackPixel(221, 81), RGBColor(10, 20, 30));
    EXPECT_EQ(BackPixel(419, 479), RGBColor(10, 20, 30));
    EXPECT_EQ(BackPixel(420, 479), clWhite);
    EXPECT_EQ(BackPixel(219, 479), clWhite);
    // 201 wide still starts at 320 - 100 = 220, so the extra column falls on the right, at 420.
    form->ShowCharacters("odd.bmp");
    EXPECT_EQ(BackPixel(420, 479), RGBColor(40, 50, 60));
    EXPECT_EQ(BackPixel(421, 479), clWhite);
    EXPECT_EQ(BackPixel(221, 300), RGBColor(40, 50, 60));
    EXPECT_EQ(BackPixel(219, 300), clWhite);
}

// Each character is 300 wide, so slot lefts are -44, 170 and 383. Slots overlap at x = 200 (slots
// 1 and 2) and at x = 400 (slots 2 and 3).
TEST_F(CharactersTest, ThreeCharactersPlacedAndRemovedRestoreTheSceneExactly) {
    Character("a.bmp", 300, 300, RGBColor(200, 0, 0));
    Character("b.bmp", 300, 350, RGBColor(0, 200, 0));
    Character("c.bmp", 300, 400, RGBColor(0, 0, 200));
    PatternBack();
    const TBitmap scene = Back();
    form->ShowCharacters("a.bmp,b.bmp,c.bmp,d.bmp");
    EXPECT_EQ(form->CharaCount, 3);
    // chara keeps the whole text given, including the fourth name that was dropped.
    EXPECT_EQ(std::string(form->chara), "a.bmp,b.bmp,c.bmp,d.bmp");
    EXPECT_EQ(BackPixel(106, 470), RGBColor(200, 0, 0));
    EXPECT_EQ(BackPixel(200, 470), RGBColor(0, 200, 0));  // slot 2 over slot 1
    EXPECT_EQ(BackPixel(533, 470), RGBColor(0, 0, 200));
    EXPECT_EQ(BackPixel(400, 470), RGBColor(0, 0, 200));  // slot 3 over slot 2
    // Replacing the set restores slot 1's area to the scene and puts b alone at centre 320.
    form->ShowCharacters("b.bmp");
    EXPECT_EQ(std::string(form->chara), "b.bmp");
    EXPECT_EQ(form->CharaCount, 1);
    EXPECT_EQ(BackPixel(106, 470), scene.Canvas()->GetPixel(106, 470));
    EXPECT_EQ(BackPixel(320, 470), RGBColor(0, 200, 0));
    form->ShowCharacters("");
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_EQ(form->chara[0], 0);
    // After every removal the back buffer equals the saved scene pixel for pixel.
    EXPECT_TRUE(SamePixels(Back(), scene));
}

TEST_F(CharactersTest, AnEmptyMiddleNameStillTakesItsSlot) {
    Character("a.bmp", 50, 50, RGBColor(200, 0, 0));
    // The empty middle name counts toward CharaCount. It draws nothing and leaves its background
    // bitmap empty.
    form->ShowCharacters("a.bmp,,a.bmp");
    EXPECT_EQ(form->CharaCount, 3);
    EXPECT_EQ(BackPixel(106, 470), RGBColor(200, 0, 0));
    EXPECT_EQ(BackPixel(320, 470), clWhite);
    EXPECT_EQ(BackPixel(533, 470), RGBColor(200, 0, 0));
    EXPECT_TRUE(form->CharaBackground[1]->Empty());
    form->ShowCharacters("");
    EXPECT_EQ(BackPixel(106, 470), clWhite);
    EXPECT_EQ(BackPixel(533, 470), clWhite);
}

TEST_F(CharactersTest, AKeyedPictureOverACharacterIsWipedWithIt) {
    Character("a.bmp", 100, 100, RGBColor(200, 0, 0));
    Write("k.bmp", BmpFile(20, 20, [](int x, int y) { return x == 0 && y == 0 ? kKey : RGBColor(0, 0, 0); }));
    form->ShowCharacters("a.bmp");
    // The 20 x 20 picture lies inside character a's area, which spans 270..369 by 380..479.
    form->DrawKeyedPicture(310, 420, 0, "k.bmp");
    EXPECT_EQ(BackPixel(315, 425), RGBColor(0, 0, 0));
    // Removing the character puts back what lay under it, which also wipes the keyed picture drawn
    // since.
    form->ShowCharacters("");
    EXPECT_EQ(BackPixel(315, 425), clWhite);
}

TEST_F(CharactersTest, RemovingWithNothingShownDrawsNothing) {
    PatternBack();
    const TBitmap scene = Back();
    // With no character shown, removal changes neither the count nor any pixel.
    form->RemoveCharacter(320, 0, form->CharaBackground[0]);
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_TRUE(SamePixels(Back(), scene));
    // A name list of only line-break characters shows no characters.
    form->ShowCharacters("\r\n");
    EXPECT_EQ(form->CharaCount, 0);
}

TEST_F(CharactersTest, CentredKeyedPictureAndAJpegCharacter) {
    Write("k.bmp", BmpFile(11, 11, [](int x, int y) { return x == 0 && y == 0 ? kKey : RGBColor(0, 0, 0); }));
    // -1 for both places centres the picture.
    form->DrawKeyedPicture(-1, -1, 0, "k.bmp");
    EXPECT_EQ(BackPixel(315, 235), RGBColor(0, 0, 0));  // at ((640 - 11) >> 1, (480 - 11) >> 1) = (314, 234)
    // The last column and row are 314 + 10 = 324 and 234 + 10 = 244. Columns 313 and 325 lie just
    // outside.
    EXPECT_EQ(BackPixel(324, 244), RGBColor(0, 0, 0));
    EXPECT_EQ(BackPixel(313, 236), clWhite);
    EXPECT_EQ(BackPixel(325, 236), clWhite);
    Write("j.jpg", JpegFile(64, 64, [](int x, int) { return x < 32 ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0); }));
    form->ShowCharacters("j.jpg");
    // The saved background is sized to the 64-pixel-wide JPEG character.
    EXPECT_EQ(form->CharaBackground[0]->Width(), 64);
    // Centred on 320, the picture's left is at 288, so x = 350 is picture column 62, in the black
    // half. A loose bound allows for JPEG's lossy colours.
    EXPECT_LT(RedOf(BackPixel(350, 460)), 40);
}

}  // namespace
}  // namespace vesk::test
