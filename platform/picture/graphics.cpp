/*
 * Implements the 24-bit bitmap and its canvas: pixel storage, loading through the bmp decoder,
 * saving as an uncompressed 24-bit file, and software drawing of lines, rectangles, ellipses and
 * rectangle copies. A bitmap holds rows of stride bytes, each pixel stored blue, green, red, and
 * its canvas points back to it, so every drawing call writes the owner's rows. Text is painted by
 * Qt straight onto that memory, after Shift-JIS is converted to UTF-16 through a bounded
 * per-thread cache. Loading first tries a gather read of stored rows; only when that does not
 * apply does it read the needed prefix of the file and decode it.
 */
#include "platform/picture/graphics.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/base/sjis.h"
#include "platform/picture/bmpfile.h"
#include "platform/picture/fonts.h"
#include "platform/base/engineerror.h"

namespace {

// Appends v low byte first, the little-endian order the bitmap file header fields use.
void WriteLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void WriteLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Limits v to [lo, hi]; used to clip 64-bit coordinates to a bitmap's sides.
int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Texts are Shift-JIS and the toolkit draws UTF-16: what was converted once is kept, so a text
// drawn again (a page, a choice, each glyph as it is typed) converts nothing. Bounded, as a game
// may draw any number of different texts.
class ConvertedTexts {
public:
    // On a miss, when keeping this text would pass the bound, the whole cache is dropped first. So
    // the kept key bytes stay within kMaxKeptBytes, unless a single text is larger than the bound.
    QString Of(std::string_view sjis) {
        auto found = known_.find(std::string(sjis));
        if (found != known_.end()) return found->second;
        if (keptBytes_ + sjis.size() > kMaxKeptBytes) {
            known_.clear();
            keptBytes_ = 0;
        }
        keptBytes_ += sjis.size();
        return known_.emplace(std::string(sjis), QString::fromStdString(vesk::SjisToUtf8(sjis))).first->second;
    }

private:
    // Only the Shift-JIS key bytes are counted; the converted strings are not.
    static constexpr size_t kMaxKeptBytes = size_t{256} << 10;
    std::unordered_map<std::string, QString> known_;
    size_t keptBytes_ = 0;
};

// Drawing happens on the GUI thread; one store a thread keeps it free of locks.
QString Utf16Of(std::string_view sjis) {
    thread_local ConvertedTexts texts;
    return texts.Of(sjis);
}

// The face a font names, and whether it is the fixed-pitch one, for the last face asked about.
struct FaceOf {
    bool known = false;
    std::string sjis;
    QString family;
    bool fixedPitch = false;
};
// Keeps a single entry, so alternating between two faces converts each one again on every switch.
// The returned reference stays valid for the thread, but its contents change on the next call with
// another face.
const FaceOf& Face(const std::string& sjis) {
    thread_local FaceOf face;
    if (!face.known || face.sjis != sjis) {
        face.known = true;
        face.sjis = sjis;
        face.family = Utf16Of(sjis);
        face.fixedPitch = vesk::fonts::IsFixedPitchFace(sjis);
    }
    return face;
}

// Substitutions are registered first so that the games' face names resolve. Antialiasing is turned
// off, so glyph pixels come out in the font colour alone. The pixel size is at least 1.
QFont QtFontOf(const TFont& f) {
    vesk::fonts::RegisterFontSubstitutions();
    QFont font(Face(f.Name).family);
    font.setPixelSize(std::max(1, f.Height));
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// QColor built from three channels is fully opaque.
QColor QtColorOf(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

namespace vesk::gfx {
// Rejects a side that is zero, negative or above kMaxBitmapSide, then rounds row bytes up to a
// multiple of 4. For example, width 5 gives 15 bytes, then (15 + 3) & ~3 = 16, and 16 times the
// height must stay within kMaxPictureBytes.
bool FitsPictureBudget(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    return rowBytes * static_cast<uint64_t>(height) <= kMaxPictureBytes;
}

namespace {
// Process-wide and set with no lock; null means decoding is never stopped.
bool (*g_decodeStop)() = nullptr;
}

void SetDecodeStop(bool (*stop)()) { g_decodeStop = stop; }
bool DecodeStopped() { return g_decodeStop && g_decodeStop(); }

}  // namespace vesk::gfx

// ---- TBitmap -----------------------------------------------------------------------------------

TBitmap::TBitmap() : canvas_(this) {}

// SetSize allocates the store, filling every byte with 0xFF, so a new bitmap starts white.
TBitmap::TBitmap(int width, int height) : canvas_(this) { SetSize(width, height); }

// The canvas is bound to this object, not copied from other, so the copy's canvas draws on the
// copy.
TBitmap::TBitmap(const TBitmap& other) : canvas_(this) { Assign(&other); }

TBitmap& TBitmap::operator=(const TBitmap& other) {
    Assign(&other);
    return *this;
}

TBitmap::~TBitmap() = default;

// Bumps version_ so anything keyed on it sees a change. A zero side makes both sides zero, so
// every empty bitmap is 0x0. The pixel store is not touched here.
void TBitmap::TakeGeometry(int width, int height) {
    ++version_;
    width_ = std::clamp(width, 0, kMaxBitmapSide);
    height_ = std::clamp(height, 0, kMaxBitmapSide);
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    stride_ = vesk::gfx::Stride24(width_);
}

void TBitmap::Allocate(int width, int height) {
    TakeGeometry(width, height);
    pixels_.assign(static_cast<size_t>(stride_) * height_, 0xFF);
}

// resize keeps whatever bytes the store held, leaving them for a decoder to overwrite; only the
// row padding is zeroed.
void TBitmap::Reshape(int width, int height) {
    TakeGeometry(width, height);
    pixels_.resize(static_cast<size_t>(stride_) * height_);
    // the bytes past each row's pixels are no pixel a decoder writes; saved files show them
    const int pad = stride_ - width_ * 3;
    if (pad > 0)
        for (int y = 0; y < height_; ++y) std::memset(pixels_.data() + static_cast<size_t>(y) * stride_ + width_ * 3, 0, static_cast<size_t>(pad));
}

// Exchanges the stores without copying and bumps both versions. Each canvas stays with its own
// object.
void TBitmap::Swap(TBitmap& other) {
    ++version_;
    ++other.version_;
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(stride_, other.stride_);
    std::swap(format_, other.format_);
    pixels_.swap(other.pixels_);
}

// An unchanged size returns without touching version_. Otherwise the overlapping top-left part is
// kept on a fresh white store. For example, 4x3 resized to 2x5 keeps 2 columns of rows 0 to 2, and
// rows 3 and 4 are white.
void TBitmap::SetSize(int width, int height) {
    width = std::clamp(width, 0, kMaxBitmapSide);
    height = std::clamp(height, 0, kMaxBitmapSide);
    if (width == width_ && height == height_) return;
    vesk::gfx::PixelStore old;
    old.swap(pixels_);
    int oldW = width_, oldH = height_, oldStride = stride_;
    Allocate(width, height);
    int keepW = std::min(oldW, width_), keepH = std::min(oldH, height_);
    for (int y = 0; y < keepH; ++y)
        std::memcpy(ScanLine(y), old.data() + static_cast<size_t>(y) * oldStride, static_cast<size_t>(keepW) * 3);
}

// Assigning itself changes nothing, not even the version. A null bitmap empties this one and
// resets its format to pfDevice.
void TBitmap::Assign(const TBitmap* other) {
    if (other == this) return;
    if (!other) {
        Allocate(0, 0);
        format_ = pfDevice;
        return;
    }
    ++version_;
    width_ = other->width_;
    height_ = other->height_;
    stride_ = other->stride_;
    format_ = other->format_;
    pixels_ = other->pixels_;
}

// Turns the decoder's 0, a header it refuses, into an EngineError.
uint64_t TBitmap::FileBytesToDecode(const FileReader& read, uint64_t fileSize) {
    const uint64_t needed = vesk::bmp::BytesToRead(read, fileSize);
    if (needed == 0) throw EngineError("Bitmap image is not valid");
    return needed;
}

// Order matters: a direct row read is tried first, and only a file not stored as rows has its
// needed prefix read and decoded. A short read throws before any decoding.
void TBitmap::LoadFromFile(const FileReader& read, const RowsReader& readRows, uint64_t fileSize) {
    switch (vesk::bmp::ReadStoredRows(read, readRows, fileSize, *this)) {
        case vesk::bmp::DirectRead::Done: return;
        case vesk::bmp::DirectRead::Failed: throw EngineError("Bitmap image is not valid");
        case vesk::bmp::DirectRead::NotStoredAsRows: break;
    }
    const uint64_t needed = FileBytesToDecode(read, fileSize);
    vesk::gfx::PixelStore bytes(static_cast<size_t>(needed));
    if (read(0, bytes.data(), bytes.size()) != bytes.size()) throw EngineError("Bitmap image is not valid");
    LoadFromBytes(bytes.data(), bytes.size());
}

// Tells the two failures apart: a stop request gives the quit message, anything else an invalid
// image.
void TBitmap::LoadFromBytes(const uint8_t* data, size_t size) {
    if (vesk::bmp::Decode(data, size, *this)) return;
    if (vesk::gfx::DecodeStopped()) throw EngineError("Picture reading stopped by the quit");
    throw EngineError("Bitmap image is not valid");
}

// Writes a 14-byte file header and a 40-byte info header, hence the pixel offset of 54. Then 24
// bits per pixel, no compression and no palette entries.
std::vector<uint8_t> TBitmap::SaveToBytes() const {
    std::vector<uint8_t> out;
    uint32_t imageSize = static_cast<uint32_t>(stride_) * static_cast<uint32_t>(height_);
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    WriteLe32(out, 54 + imageSize);
    WriteLe32(out, 0);
    WriteLe32(out, 54);
    WriteLe32(out, 40);
    WriteLe32(out, static_cast<uint32_t>(width_));
    WriteLe32(out, static_cast<uint32_t>(height_));
    WriteLe16(out, 1);
    WriteLe16(out, 24);
    WriteLe32(out, 0);
    WriteLe32(out, imageSize);
    WriteLe32(out, 2835);
    WriteLe32(out, 2835);
    WriteLe32(out, 0);
    WriteLe32(out, 0);
    // A positive height means the file's rows run bottom-up. Each row is written with its full
    // stride, padding included, which is why Reshape zeroes the padding.
    for (int y = height_ - 1; y >= 0; --y) out.insert(out.end(), ScanLine(y), ScanLine(y) + stride_);
    return out;
}

// ---- TCanvas -----------------------------------------------------------------------------------

namespace {

// Has no bounds check; every caller clips or tests Inside first.
inline void PutPixel(TBitmap& b, int x, int y, TColor c) {
    uint8_t* p = b.ScanLine(y) + x * 3;
    p[0] = BlueOf(c);
    p[1] = GreenOf(c);
    p[2] = RedOf(c);
}

// Fills [x1, x2) x [y1, y2), already clipped.
void FillClipped(TBitmap& b, int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c) {
    // Edges are clamped into the bitmap, so a rectangle that ends up with x2 <= x1 or y2 <= y1
    // fills nothing.
    x1 = Clamp64(x1, 0, b.Width());
    x2 = Clamp64(x2, 0, b.Width());
    y1 = Clamp64(y1, 0, b.Height());
    y2 = Clamp64(y2, 0, b.Height());
    for (int64_t y = y1; y < y2; ++y)
        for (int64_t x = x1; x < x2; ++x) PutPixel(b, static_cast<int>(x), static_cast<int>(y), c);
}

inline bool Inside(const TBitmap& b, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < b.Width() && y < b.Height();
}

// Floor division for a positive divisor.
__int128 FloorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

}  // namespace

// Outside the bitmap it returns -1. Inside, the stored blue, green, red bytes are put back in RGB
// order.
TColor TCanvas::GetPixel(int x, int y) const {
    if (!Inside(*owner_, x, y)) return -1;
    const uint8_t* p = owner_->ScanLine(y) + x * 3;
    return RGBColor(p[2], p[1], p[0]);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    if (Inside(*owner_, x, y)) PutPixel(*owner_, x, y, c);
}

// Reversed corners are put in order; the right and bottom edges are excluded.
void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == bsClear) return;
    int64_t x1 = std::min<int64_t>(r.Left, r.Right), x2 = std::max<int64_t>(r.Left, r.Right);
    int64_t y1 = std::min<int64_t>(r.Top, r.Bottom), y2 = std::max<int64_t>(r.Top, r.Bottom);
    FillClipped(*owner_, x1, y1, x2, y2, Brush.Color);
}

void TCanvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

// The pen moves to the end point even when the pen is clear or nothing is drawn. The start pixel
// is drawn and the end pixel is not.
void TCanvas::LineTo(int x, int y) {
    const int64_t x0 = penX_, y0 = penY_, x1 = x, y1 = y;
    penX_ = x;
    penY_ = y;
    if (Pen.Style == psClear) return;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) return;  // the end pixel is left out, so nothing is drawn
    // When the two spans are equal, x counts as the major axis.
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
    const int64_t majorDir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t majorLimit = xMajor ? owner_->Width() : owner_->Height();
    // Only the steps i in [0, major) whose major coordinate lies in the bitmap are visited.
    int64_t iLo, iHi;
    // Step i has major coordinate majorStart + majorDir * i, which must lie in [0, majorLimit -
    // 1]. For example, going right from x = -3 on a bitmap 10 wide, i runs from 3 to 12, further
    // cut to major - 1.
    if (majorDir > 0) {
        iLo = -majorStart;
        iHi = majorLimit - 1 - majorStart;
    } else {
        iLo = majorStart - (majorLimit - 1);
        iHi = majorStart;
    }
    iLo = std::max<int64_t>(iLo, 0);
    iHi = std::min<int64_t>(iHi, major - 1);
    for (int64_t i = iLo; i <= iHi; ++i) {
        int64_t m = majorStart + majorDir * i;
        // rounded position on the minor axis
        __int128 num = static_cast<__int128>(2) * i * minorDelta + major;
        int64_t n = minorStart + static_cast<int64_t>(FloorDiv(num, static_cast<__int128>(2) * major));
        int64_t px = xMajor ? m : n, py = xMajor ? n : m;
        // Only the major axis was clipped; the minor coordinate is still tested here.
        if (Inside(*owner_, px, py)) PutPixel(*owner_, static_cast<int>(px), static_cast<int>(py), Pen.Color);
    }
}

// With a pen, the fill stays one pixel inside the border. The border is four strips at least one
// pixel wide, each cut to the rectangle. For (0,0)-(4,3), the fill is [1,3) x [1,2), and the
// border covers row 0, row 2, column 0 and column 3.
void TCanvas::Rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    int64_t l = std::min<int64_t>(x1, x2), r = std::max<int64_t>(x1, x2);
    int64_t t = std::min<int64_t>(y1, y2), b = std::max<int64_t>(y1, y2);
    if (r - l <= 0 || b - t <= 0) return;
    const bool pen = Pen.Style != psClear;
    if (Brush.Style != bsClear) {
        if (pen) FillClipped(*owner_, l + 1, t + 1, r - 1, b - 1, Brush.Color);
        else FillClipped(*owner_, l, t, r - 1, b - 1, Brush.Color);  // a clear pen shrinks the fill by one
    }
    if (!pen) return;
    const int64_t w = std::max<int64_t>(1, Pen.Width);
    FillClipped(*owner_, l, t, r, std::min(t + w, b), Pen.Color);
    FillClipped(*owner_, l, std::max(b - w, t), r, b, Pen.Color);
    FillClipped(*owner_, l, t, std::min(l + w, r), b, Pen.Color);
    FillClipped(*owner_, std::max(r - w, l), t, r, b, Pen.Color);
}

void TCanvas::Ellipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int64_t l = std::min<int64_t>(x1, x2), r = std::max<int64_t>(x1, x2);
    const int64_t t = std::min<int64_t>(y1, y2), b = std::max<int64_t>(y1, y2);
    if (r - l <= 0 || b - t <= 0) return;
    const bool pen = Pen.Style != psClear;
    // The ellipse inscribed in [l, r) x [t, b), tested at pixel centres.
    const double cx = (static_cast<double>(l) + static_cast<double>(r)) / 2.0;
    const double cy = (static_cast<double>(t) + static_cast<double>(b)) / 2.0;
    const double rx = (static_cast<double>(r) - static_cast<double>(l)) / 2.0;
    const double ry = (static_cast<double>(b) - static_cast<double>(t)) / 2.0;
    // Horizontal span [from, to) of row py, empty when from >= to.
    auto span = [&](int64_t py, int64_t& from, int64_t& to) {
        if (py < t || py >= b) {
            from = to = 0;
            return;
        }
        double v = (static_cast<double>(py) + 0.5 - cy) / ry;
        double k = 1.0 - v * v;
        if (k < 0) {
            from = to = 0;
            return;
        }
        double half = rx * std::sqrt(k);
        // A pixel is in the span when its centre px + 0.5 lies within cx ± half. For (0,0)-(4,4),
        // row 0 has half ≈ 1.32, which gives from = ceil(0.18) = 1 and to = floor(2.82) + 1 = 3.
        from = static_cast<int64_t>(std::ceil(cx - half - 0.5));
        to = static_cast<int64_t>(std::floor(cx + half - 0.5)) + 1;
        from = std::max(from, l);
        to = std::min(to, r);
    };
    // Rows are clipped to the bitmap, but the spans of neighbouring rows are still computed
    // unclipped. The outline therefore lands on the same pixels wherever the ellipse is cut.
    const int64_t yLo = std::max<int64_t>(t, 0), yHi = std::min<int64_t>(b, owner_->Height());
    const int64_t width = owner_->Width();
    for (int64_t py = yLo; py < yHi; ++py) {
        int64_t from, to, aFrom, aTo, bFrom, bTo;
        span(py, from, to);
        if (from >= to) continue;
        if (!pen) {
            if (Brush.Style != bsClear) FillClipped(*owner_, from, py, to, py + 1, Brush.Color);
            continue;
        }
        span(py - 1, aFrom, aTo);
        span(py + 1, bFrom, bTo);
        const int64_t cFrom = std::max<int64_t>(from, 0), cTo = std::min<int64_t>(to, width);
        for (int64_t px = cFrom; px < cTo; ++px) {
            // a pixel whose four neighbours all lie inside is interior, else it is outline
            bool interior = px > from && px + 1 < to && px >= aFrom && px < aTo && aFrom < aTo && px >= bFrom &&
                            px < bTo && bFrom < bTo;
            if (interior) {
                if (Brush.Style != bsClear) PutPixel(*owner_, static_cast<int>(px), static_cast<int>(py), Brush.Color);
            } else {
                PutPixel(*owner_, static_cast<int>(px), static_cast<int>(py), Pen.Color);
            }
        }
    }
}

// The copied size is the smaller of the two rectangles; nothing is scaled.
void TCanvas::CopyRect(const TRect& dest, const TCanvas& src, const TRect& source) {
    const TBitmap& from = *src.owner_;
    TBitmap& to = *owner_;
    const int64_t w = std::min<int64_t>(static_cast<int64_t>(dest.Right) - dest.Left,
                                        static_cast<int64_t>(source.Right) - source.Left);
    const int64_t h = std::min<int64_t>(static_cast<int64_t>(dest.Bottom) - dest.Top,
                                        static_cast<int64_t>(source.Bottom) - source.Top);
    if (w <= 0 || h <= 0) return;
    // Clip so that both the source and destination stay inside their bitmaps.
    int64_t i0 = std::max<int64_t>({0, -static_cast<int64_t>(dest.Left), -static_cast<int64_t>(source.Left)});
    int64_t i1 = std::min<int64_t>(
        {w, to.Width() - static_cast<int64_t>(dest.Left), from.Width() - static_cast<int64_t>(source.Left)});
    int64_t j0 = std::max<int64_t>({0, -static_cast<int64_t>(dest.Top), -static_cast<int64_t>(source.Top)});
    int64_t j1 = std::min<int64_t>(
        {h, to.Height() - static_cast<int64_t>(dest.Top), from.Height() - static_cast<int64_t>(source.Top)});
    if (i1 <= i0 || j1 <= j0) return;
    const size_t bytes = static_cast<size_t>(i1 - i0) * 3;
    // Within one bitmap, the whole region is buffered first, so an overlapping destination cannot
    // overwrite source rows before they are read.
    if (&from == &to) {
        std::vector<uint8_t> copy(bytes * static_cast<size_t>(j1 - j0));
        for (int64_t j = j0; j < j1; ++j)
            std::memcpy(copy.data() + (j - j0) * bytes,
                        from.ScanLine(static_cast<int>(source.Top + j)) + (source.Left + i0) * 3, bytes);
        for (int64_t j = j0; j < j1; ++j)
            std::memcpy(to.ScanLine(static_cast<int>(dest.Top + j)) + (dest.Left + i0) * 3,
                        copy.data() + (j - j0) * bytes, bytes);
        return;
    }
    for (int64_t j = j0; j < j1; ++j)
        std::memcpy(to.ScanLine(static_cast<int>(dest.Top + j)) + (dest.Left + i0) * 3,
                    from.ScanLine(static_cast<int>(source.Top + j)) + (source.Left + i0) * 3, bytes);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    // The right and bottom edges are capped at INT32_MAX so that x + width cannot overflow an int.
    CopyRect(Rect(x, y, static_cast<int>(std::min<int64_t>(static_cast<int64_t>(x) + bitmap.Width(), INT32_MAX)),
                  static_cast<int>(std::min<int64_t>(static_cast<int64_t>(y) + bitmap.Height(), INT32_MAX))),
             *bitmap.Canvas(), Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

// The fixed-pitch face is laid out on its character grid, one character at a time, so that lines
// drawn at once stand exactly where the typed glyphs stand, whatever advances the substitute has.
namespace {
struct GridPiece {
    QString text;
    int x;
};
std::vector<GridPiece> FixedPitchPieces(const std::string& sjis, int pixelHeight, int& width) {
    std::vector<GridPiece> pieces;
    const int cell = std::max(1, pixelHeight);
    int column = 0, singles = 0;
    for (size_t i = 0; i < sjis.size();) {
        // A lead byte at the very end has no second byte and counts as a single-byte character.
        const bool doubleByte = vesk::IsScriptLeadByte(static_cast<uint8_t>(sjis[i])) && i + 1 < sjis.size();
        const size_t n = doubleByte ? 2 : 1;
        if (!doubleByte) ++singles;
        // Each character is converted and placed on its own. At cell 21, "AB" puts A at 0 and B at
        // FixedPitchX(1, 2, 21) = 1 + 10 = 11.
        pieces.push_back({Utf16Of(std::string_view(sjis).substr(i, n)), vesk::fonts::FixedPitchX(column, singles, cell)});
        column += static_cast<int>(n);
        i += n;
    }
    // The width is the x after the last character: for "AB", 1 + 42 / 2 = 22.
    width = vesk::fonts::FixedPitchX(column, singles, cell);
    return pieces;
}
}  // namespace

void TCanvas::TextOut(int x, int y, const std::string& sjisText) {
    TBitmap& b = *owner_;
    if (b.Empty() || sjisText.empty()) return;
    // The QImage wraps the bitmap's rows without copying, in the same byte order, so Qt paints
    // into the pixels directly.
    QImage view(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = QtFontOf(Font);
    painter.setFont(font);
    QFontMetrics metrics(font);
    const bool grid = Face(Font.Name).fixedPitch;
    int width = 0;
    std::vector<GridPiece> pieces;
    if (grid) pieces = FixedPitchPieces(sjisText, Font.Height, width);
    else width = metrics.horizontalAdvance(Utf16Of(sjisText));
    if (Brush.Style != bsClear)
        painter.fillRect(QRect(x, y, width, grid ? std::max(1, Font.Height) : metrics.height()),
                         QtColorOf(Brush.Color));
    painter.setPen(QtColorOf(Font.Color));
    if (grid) {
        // The baseline sits at y plus the ascent, so y is the top of the text.
        for (const GridPiece& piece : pieces) painter.drawText(QPoint(x + piece.x, y + metrics.ascent()), piece.text);
    } else {
        painter.drawText(QPoint(x, y + metrics.ascent()), Utf16Of(sjisText));
    }
    // All painting finishes here, while the bitmap's memory is known to be alive.
    painter.end();
    penX_ = x + width;
    penY_ = y;
}

// Measures the same way TextOut sizes its background, so the two widths agree.
int TCanvas::TextWidth(const std::string& sjisText) const {
    if (Face(Font.Name).fixedPitch) {
        int width = 0;
        FixedPitchPieces(sjisText, Font.Height, width);
        return width;
    }
    QFontMetrics metrics(QtFontOf(Font));
    return metrics.horizontalAdvance(Utf16Of(sjisText));
}

// The text is ignored: the result is the font's line height, even for the fixed-pitch face, whose
// background box in TextOut uses Font.Height.
int TCanvas::TextHeight(const std::string&) const {
    QFontMetrics metrics(QtFontOf(Font));
    return metrics.height();
}
