// Backgrounds, opaque pictures, fill, flip and the closing-picture loader.
#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

// The table pins that case in the extension is ignored, that .bmpx counts as a BMP while .bm gives
// none, and that a dot in a folder name, before a slash or a backslash, gives no kind.
TEST(PictureKind, TakenFromTheFirstFourCharactersOfTheExtension) {
    struct Case {
        const char* path;
        TForm1::PictureKind kind;
    } cases[] = {
        {"/g/a.bmp", TForm1::PictureBmp},      {"/g/A.BMP", TForm1::PictureBmp},
        {"/g/a.jpg", TForm1::PictureJpeg},     {"/g/a.JPEG", TForm1::PictureJpeg},
        {"/g/a.jpe", TForm1::PictureJpeg},     {"/g/a.bmpx", TForm1::PictureBmp},
        {"/g/a.txt", TForm1::PictureNone},     {"/g/a", TForm1::PictureNone},
        {"/g/a.bm", TForm1::PictureNone},      {"/g.bmp\\name", TForm1::PictureNone},
        {"C:\\g.jpg\\x", TForm1::PictureNone}, {"/g/x.y.png", TForm1::PictureNone},
    };
    for (const Case& c : cases) EXPECT_EQ(TForm1::PictureKindOfPath(c.path), c.kind) << c.path;
}

TEST(Centring, HalvesRoundTowardsMinusInfinity) {
    EXPECT_EQ(TForm1::CentredPosition(640, 645), -3);
    EXPECT_EQ(TForm1::CentredPosition(640, 641), -1);
    EXPECT_EQ(TForm1::CentredPosition(640, 800), -80);
    EXPECT_EQ(TForm1::CentredPosition(480, 600), -60);
    EXPECT_EQ(TForm1::CentredPosition(640, 320), 160);
    EXPECT_EQ(TForm1::CentredPosition(640, 0), 320);
}

TEST_F(PicturesTest, BmpBackgroundReplacesTheBackBufferWithItsOwnSize) {
    Write("bg.bmp", SolidBmp(320, 200, RGBColor(10, 20, 30)));
    // Set to 1 beforehand, so the check below shows that LoadPicture resets it.
    form->FRAME = 1;
    form->LoadPicture("bg.bmp");
    EXPECT_EQ(form->FRAME, 0);
    EXPECT_EQ(std::string(form->picture), folder.Path() + "bg.bmp");
    // The back buffer takes the BMP's own size, not 640 x 480.
    EXPECT_EQ(Back().Width(), 320);
    EXPECT_EQ(Back().Height(), 200);
    EXPECT_EQ(Back().PixelFormat(), pf24bit);
    EXPECT_EQ(BackPixel(319, 199), RGBColor(10, 20, 30));
    EXPECT_EQ(ScreenPixel(0, 0), clWhite);  // nothing reaches the screen before a flip
}

TEST_F(PicturesTest, MissingOrForeignFilesLeaveTheBackBufferButSetTheName) {
    PatternBack();
    const TBitmap before = Back();
    // These are BMP bytes under a .txt name; the extension alone decides the kind, so nothing is
    // drawn.
    Write("notes.txt", SolidBmp(8, 8, clBlack));
    Write("empty.bmp", "");
    for (const char* name : {"missing.bmp", "notes.txt", "empty.bmp", "missing.jpg"}) {
        form->LoadPicture(name);
        EXPECT_EQ(std::string(form->picture), folder.Path() + name);
        EXPECT_TRUE(SamePixels(Back(), before)) << name;
    }
    // An empty name stores an empty string, not the folder path.
    form->LoadPicture("");
    EXPECT_EQ(form->picture[0], 0);
}

// For 320 x 240, CentredPosition gives x = 160 and y = 120, so decoded pixel (0, 0) lands at (160,
// 120) and (319, 239) at (479, 359). The pixels at (159, 120) and (480, 360) keep the pattern, and
// the width stays 640.
TEST_F(PicturesTest, JpegBackgroundIsDrawnCentredOverThePreviousScene) {
    const std::string jpeg = JpegFile(320, 240, [](int x, int y) { return RGBColor(x & 0xFF, y, 90); });
    Write("small.jpeg", jpeg);
    PatternBack();
    const TBitmap before = Back();
    form->LoadPicture("small.jpeg");
    TBitmap decoded;
    // JPEG is lossy, so the expected colours come from decoding the same bytes; Decode returns 0
    // on success.
    ASSERT_EQ(vesk::jpeg::Decode(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), decoded), 0);
    EXPECT_EQ(BackPixel(160, 120), decoded.Canvas()->GetPixel(0, 0));
    EXPECT_EQ(BackPixel(479, 359), decoded.Canvas()->GetPixel(319, 239));
    EXPECT_EQ(BackPixel(159, 120), before.Canvas()->GetPixel(159, 120));
    EXPECT_EQ(BackPixel(480, 360), before.Canvas()->GetPixel(480, 360));
    EXPECT_EQ(Back().Width(), 640);
}

TEST_F(PicturesTest, OpaquePictureCentringAndPlainPositions) {
    // every column carries its own number, so the left edge tells where the picture began
    Write("wide.bmp", BmpFile(645, 10, [](int x, int) { return RGBColor(x & 0xFF, x >> 8, 7); }));
    Write("w641.bmp", BmpFile(641, 10, [](int x, int) { return RGBColor(x & 0xFF, x >> 8, 8); }));
    // With both coordinates -1 the picture is centred, so screen column 0 shows picture column 3
    // and its 10 rows cover 235 to 244.
    form->DrawPicture(-1, -1, "wide.bmp");
    EXPECT_EQ(BackPixel(0, 235), RGBColor(3, 0, 7));  // x = -3, y = 235
    EXPECT_EQ(BackPixel(0, 234), clWhite);
    // The 641-wide picture starts at x = -1, so its column 1 now covers the left edge.
    form->DrawPicture(-1, -1, "w641.bmp");
    EXPECT_EQ(BackPixel(0, 235), RGBColor(1, 0, 8));
    form->FillBackBuffer(clWhite);
    form->DrawPicture(-1, 100, "w641.bmp");  // only one of them -1: not centred
    EXPECT_EQ(BackPixel(0, 100), RGBColor(1, 0, 8));
    EXPECT_EQ(BackPixel(0, 99), clWhite);
}

TEST_F(PicturesTest, FillCoversTheAreaAndLeavesTheScreen) {
    form->FillBackBuffer(RGBColor(1, 2, 3));
    for (int y : {0, 239, 479})
        for (int x : {0, 320, 639}) EXPECT_EQ(BackPixel(x, y), RGBColor(1, 2, 3));
    EXPECT_EQ(ScreenPixel(10, 10), clWhite);
}

// A 700 x 500 background makes the flipped screen 700 wide. Writing a back-buffer pixel afterwards
// leaves the screen's pixel unchanged, so the two are separate bitmaps.
TEST_F(PicturesTest, FlipCopiesTheBackBufferAndTheyStayApart) {
    Write("bg.bmp", SolidBmp(700, 500, RGBColor(50, 60, 70)));
    form->LoadPicture("bg.bmp");
    form->FlipBackBuffer();
    EXPECT_EQ(Screen().Width(), 700);
    EXPECT_TRUE(SamePixels(Screen(), Back()));
    Back().Canvas()->SetPixel(5, 5, clBlack);
    EXPECT_EQ(ScreenPixel(5, 5), RGBColor(50, 60, 70));
}

TEST_F(PicturesTest, LoadPictureIntoBitmap) {
    TBitmap target(5, 5);
    // A return of 1 means no name, empty or null, and leaves the target untouched; a missing file
    // returns 0, just as a loaded one does.
    EXPECT_EQ(form->LoadPictureIntoBitmap(&target, ""), 1);
    EXPECT_EQ(form->LoadPictureIntoBitmap(&target, nullptr), 1);
    EXPECT_EQ(target.Width(), 5);
    EXPECT_EQ(form->LoadPictureIntoBitmap(&target, "gone.bmp"), 0);
    EXPECT_EQ(target.Width(), 5);  // a missing BMP leaves it
    EXPECT_EQ(form->LoadPictureIntoBitmap(&target, "gone.jpg"), 0);
    EXPECT_TRUE(target.Empty());  // a missing JPEG leaves 0 x 0
    Write("end.jpg", JpegFile(30, 20, [](int, int) { return RGBColor(200, 0, 0); }));
    EXPECT_EQ(form->LoadPictureIntoBitmap(&target, "end.jpg"), 0);
    EXPECT_EQ(target.Width(), 30);
    EXPECT_EQ(target.Height(), 20);
}

// Each damaged file must give exactly one message, an error, and must leave the pattern untouched.
// Clearing messages first makes index 0 that file's message.
TEST_F(PicturesTest, DamagedPicturesRaiseTheLibraryErrorAndDrawNothing) {
    PatternBack();
    const TBitmap before = Back();
    std::string huge = SolidBmp(4, 4, clBlack);
    // Offsets 18 and 22 hold the little-endian width and height of a BMP info header.
    huge[18] = '\xA0', huge[19] = '\x86', huge[20] = '\x01', huge[21] = 0;  // 100000 wide
    huge[22] = '\xA0', huge[23] = '\x86', huge[24] = '\x01', huge[25] = 0;  // 100000 high
    // Only 200 bytes remain of a BMP whose pixels alone take 64 x 64 x 3.
    std::string truncated = SolidBmp(64, 64, clBlack).substr(0, 200);
    std::string badJpeg = JpegFile(16, 16, [](int, int) { return clBlack; }).substr(0, 30);
    Write("huge.bmp", huge);
    Write("short.bmp", truncated);
    Write("bad.jpg", badJpeg);
    Write("text.bmp", "this is no picture");
    for (const char* name : {"huge.bmp", "short.bmp", "bad.jpg", "text.bmp"}) {
        messages.clear();
        RunHandler([&] { form->DrawPicture(0, 0, name); });
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_TRUE(IsError(0)) << messages[0];
        EXPECT_TRUE(SamePixels(Back(), before)) << name;
    }
    messages.clear();
    RunHandler([&] { form->DrawPicture(0, 0, "bad.jpg"); });
    // rfind at position 0 matches only at the start, so the JPEG error text must begin with this
    // Shift-JIS prefix.
    EXPECT_EQ(MessageText(0).rfind(vesk::Utf8ToSjis("JPEG エラー #"), 0), 0u);
}

}  // namespace
}  // namespace vesk::test
