// Backgrounds, opaque pictures, the fill and the flip on the back buffer (Image1) and the screen
// (Image2).
#include <cstring>
#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/base/asciicase.h"
#include "platform/base/streams.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "shared/resolvepath.h"

using vesk::kStageHeight;
using vesk::kStageWidth;

namespace vesk::present {

// Both far edges are summed in 64 bits, so left + w cannot overflow an int before clamping. For
// example, left = INT32_MAX - 10 and w = 40 give a right edge of INT32_MAX, not a wrapped negative
// value.
TRect RectAt(int64_t left, int64_t top, int w, int h) {
    auto clampInt = [](int64_t v) {
        return static_cast<int>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    };
    return Rect(clampInt(left), clampInt(top), clampInt(left + w), clampInt(top + h));
}

}  // namespace vesk::present

// A null path is no picture. Only the last dot inside the file-name part counts, so a dot in a
// folder name never decides the kind, and a name without a dot is no picture.
TForm1::PictureKind TForm1::PictureKindOfPath(const char* path) {
    if (!path) return PictureNone;
    // The file-name part starts behind the last separator; a trail byte 0x5C is no separator.
    const size_t nameStart = vesk::NameStartAfterSeparator(path, vesk::kNameSeparators);
    const char* dot = std::strrchr(path + nameStart, '.');
    if (!dot) return PictureNone;
    // Only the first four bytes count: ".jpeg" is a JPEG picture.
    if (vesk::BeginsIgnoringAsciiCase(dot, ".bmp")) return PictureBmp;
    if (vesk::BeginsIgnoringAsciiCase(dot, ".jpg") || vesk::BeginsIgnoringAsciiCase(dot, ".jpe")) return PictureJpeg;
    return PictureNone;
}

// bytes is cleared first, so a failed read leaves it empty. The number of bytes read is chosen by
// kind: TBitmap::FileBytesToDecode for BMP and jpeg::BytesToRead for JPEG.
bool TForm1::ReadResourceBytes(const char* path, std::string& bytes) {
    bytes.clear();
    if (!path || !*path) return false;
    switch (PictureKindOfPath(path)) {
        case PictureBmp: return ReadResourcePrefix(path, TBitmap::FileBytesToDecode, bytes);
        case PictureJpeg: return ReadResourcePrefix(path, vesk::jpeg::BytesToRead, bytes);
        case PictureNone: break;
    }
    // Any other extension reads the whole file, because the size function returns the file size
    // unchanged.
    return ReadResourcePrefix(path, [](const TBitmap::FileReader&, uint64_t size) { return size; }, bytes);
}

namespace {

// Memory of a common picture is kept for the next read; that of a huge one is given back.
void KeepOnlyCommonSize(std::string& bytes) {
    // Swapping with an empty string gives the memory back; clear() alone would keep the capacity.
    if (bytes.capacity() > vesk::gfx::kKeptScratchBytes) std::string().swap(bytes);
}

}  // namespace

// BMP files are read straight into out. JPEG files are read into the shared PictureBytes buffer
// and decoded there, and a nonzero decoder code becomes an EngineError carrying its text. The
// result is the kind read, or PictureNone for an unknown extension or a failed read.
TForm1::PictureKind TForm1::ReadPictureFile(const char* path, TBitmap& out) {
    const PictureKind kind = PictureKindOfPath(path);
    if (kind == PictureNone) return PictureNone;
    if (kind == PictureBmp) return ReadResourceBitmap(path, out) ? PictureBmp : PictureNone;
    std::string& bytes = PictureBytes;
    if (!ReadResourceBytes(path, bytes)) return PictureNone;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    try {
        const int error = vesk::jpeg::Decode(data, bytes.size(), out);
        if (error != 0) throw EngineError(JpegErrorText(error));
    } catch (...) {
        KeepOnlyCommonSize(bytes);
        throw;
    }
    KeepOnlyCommonSize(bytes);
    return kind;
}

void TForm1::RepaintNow() {
    if (Image2) Image2->RepaintIfChanged();
}

// FRAME and picture are reset before any check, so an empty or unresolvable name leaves picture
// empty and the back buffer untouched.
void TForm1::LoadPicture(const char* name) {
    FRAME = 0;
    picture[0] = 0;
    if (!name || !*name) return;
    if (!ResolvePath(name, picture)) return;
    char path[sizeof picture];
    StoreText(path, picture);
    // The decoded picture takes the back buffer's place, whose memory serves the next read.
    TBitmap& decoded = FreshPictureScratch();
    switch (ReadPictureFile(path, decoded)) {
        // Swap leaves the old back buffer in PictureScratch, which the trim below frees if it
        // exceeds kKeptScratchBytes.
        case PictureBmp: Image1->Picture()->Swap(decoded); break;
        case PictureJpeg:
            // A JPEG is drawn centred over the back buffer's current contents, so a smaller
            // picture leaves its surroundings as they were.
            Image1->Canvas()->Draw(CentredPosition(kStageWidth, decoded.Width()),
                                   CentredPosition(kStageHeight, decoded.Height()), decoded);
            break;
        case PictureNone: break;
    }
    TrimPictureScratch();
}

TBitmap& TForm1::FreshPictureScratch() {
    TrimPictureScratch();
    PictureScratch.Reshape(0, 0);
    PictureScratch.SetPixelFormat(pf24bit);
    return PictureScratch;
}

// The size is computed from row bytes times height in size_t, so it cannot overflow an int. A
// bitmap above the kept limit is released with Assign(nullptr).
void TForm1::TrimPictureScratch() {
    const TBitmap& b = PictureScratch;
    if (static_cast<size_t>(b.RowBytes()) * static_cast<size_t>(b.Height()) > vesk::gfx::kKeptScratchBytes)
        PictureScratch.Assign(nullptr);
}

void TForm1::FillBackBuffer(int colour) {
    TCanvas* canvas = Image1->Canvas();
    canvas->Brush.Color = colour;
    canvas->FillRect(Rect(0, 0, kStageWidth, kStageHeight));
}

void TForm1::FlipBackBuffer() {
    // The screen gets a copy of the back buffer; Invalidate only marks it for the next repaint.
    Image2->Assign(*Image1->Picture());
    Image2->Invalidate();  // shown at the next repaint, none forced
}

void TForm1::DrawPicture(int x, int y, const char* name) {
    char path[512] = {};
    TBitmap decoded;
    if (name && *name && ResolvePath(name, path) && ReadPictureFile(path, decoded) != PictureNone) {
        // Passing -1 for both x and y centres the picture on the stage; any other pair is used as
        // given.
        if (x == -1 && y == -1) {
            x = CentredPosition(kStageWidth, decoded.Width());
            y = CentredPosition(kStageHeight, decoded.Height());
        }
        Image1->Canvas()->Draw(x, y, decoded);
    }
    // The repaint runs even when nothing was drawn, and it only repaints if the screen changed.
    RepaintNow();
}

// Returns 1 only for an empty name; every other path returns 0, including failures. A null bitmap
// or an unresolvable path changes nothing.
int TForm1::LoadPictureIntoBitmap(TBitmap* bitmap, const char* name) {
    if (!name || !*name) return 1;
    if (!bitmap) return 0;
    char path[512] = {};
    if (!ResolvePath(name, path)) return 0;
    const PictureKind kind = PictureKindOfPath(path);
    TBitmap decoded;
    const PictureKind read = ReadPictureFile(path, decoded);
    // A BMP is copied whole. A JPEG path sizes the bitmap to the decode result and draws it. Any
    // other extension leaves the bitmap untouched.
    if (read == PictureBmp) {
        bitmap->Assign(&decoded);
    } else if (kind == PictureJpeg) {
        // a missing JPEG leaves an empty picture
        bitmap->SetSize(decoded.Width(), decoded.Height());
        bitmap->Canvas()->Draw(0, 0, decoded);
    }
    return 0;
}
