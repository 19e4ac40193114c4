// Bitmaps and their canvas: a 24-bit BGR pixel buffer with 4-byte aligned rows (like a DIB),
// pens, brushes and fonts, and the drawing the engine does on them. Pixel work is plain loops;
// text goes through the toolkit's painter on a view of the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A colour value: red + green * 256 + blue * 65536.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
constexpr uint8_t RedOf(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// A rectangle: right and bottom edges are outside it.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// The depth a bitmap says it has. Pixels are always kept as 24-bit BGR; the tag records the depth
// of the file a bitmap was loaded from, as the engine can observe it.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

enum TPenStyle { psSolid, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

// A brush as the engine's model has it: giving it a colour makes a clear brush solid again, so a
// fill never depends on a clear style that text drawing left on a shared canvas. Color reads and
// assigns like a plain field.
class TBrush {
public:
    class ColorProperty {
    public:
        operator TColor() const { return value_; }
        ColorProperty& operator=(TColor c) {
            value_ = c;
            brush_->Style = bsSolid;
            return *this;
        }
        ColorProperty& operator=(const ColorProperty& other) { return *this = static_cast<TColor>(other); }
        ColorProperty(const ColorProperty&) = delete;

    private:
        friend class TBrush;
        ColorProperty(TBrush* brush, TColor c) : brush_(brush), value_(c) {}
        TBrush* brush_;
        TColor value_;
    };

    TBrush() = default;
    TBrush(const TBrush& other) : Color(this, other.Color), Style(other.Style) {}
    TBrush& operator=(const TBrush& other) {
        Color.value_ = other.Color.value_;
        Style = other.Style;
        return *this;
    }

    ColorProperty Color{this, clWhite};
    TBrushStyle Style = bsSolid;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name;  // Shift-JIS bytes; empty = the default font
    int Height = 12;   // pixels (cell height)
    TColor Color = clBlack;
    unsigned Style = 0;  // TFontStyle bits
};

class TBitmap;

// Drawing on one bitmap. Coordinates are clipped to the bitmap; lines leave out their end pixel,
// rectangles and ellipses their right and bottom edges.
class TCanvas {
public:
    explicit TCanvas(TBitmap* owner) : owner_(owner) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TColor GetPixel(int x, int y) const;  // -1 outside the bitmap
    void SetPixel(int x, int y, TColor c);

    // Fills with the brush (nothing when the brush is clear).
    void FillRect(const TRect& r);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }
    // Brush inside, pen outline.
    void Rectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void Ellipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

    // Copies src's rectangle into dest's place on this canvas; both sizes must match (no scaling).
    void CopyRect(const TRect& dest, const TCanvas& src, const TRect& source);
    // Draws the whole bitmap opaque with its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap& bitmap);

    // Text drawn from the cell top at (x, y) in the font; background filled with the brush
    // unless the brush is clear. Texts are Shift-JIS.
    void TextOut(int x, int y, const std::string& sjisText);
    int TextWidth(const std::string& sjisText) const;
    int TextHeight(const std::string& sjisText) const;

    TBitmap* Owner() const { return owner_; }

private:
    TBitmap* owner_;
    int penX_ = 0, penY_ = 0;
};

// Largest side a bitmap may have; larger pictures are refused.
constexpr int kMaxBitmapSide = 16384;
// Most bytes of pixels a decoded picture may take. A file that declares a larger picture is
// refused from its header, before anything is allocated, as any unreadable picture is.
constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;

namespace vesk::gfx {
// Pixel memory that growing leaves as it finds it: whoever sizes it writes every byte itself.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelStore = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

// Asked between the rows of a decode: true abandons it, so a quit need not wait for a huge
// picture. Unset, every decode runs to its end.
void SetDecodeStop(bool (*stop)());
bool DecodeStopped();
}  // namespace vesk::gfx

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Resizes keeping the pixels that stay inside; new pixels are white. Sizes are clamped to
    // 0..kMaxBitmapSide.
    void SetSize(int width, int height);
    // The given size with pixels left undefined (the padding past each row's pixels zero), its
    // memory reused when large enough and never filled first: for decoders that write every pixel.
    void Reshape(int width, int height);
    // Exchanges size, format and pixels with other; each keeps its own canvas.
    void Swap(TBitmap& other);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }

    TPixelFormat PixelFormat() const { return format_; }
    // Only the tag changes: pixels are already 24-bit.
    void SetPixelFormat(TPixelFormat f) { format_ = f; }

    // Row y from the top: Width() pixels of blue, green, red.
    uint8_t* ScanLine(int y) {
        ++version_;
        return pixels_.data() + static_cast<size_t>(y) * stride_;
    }
    const uint8_t* ScanLine(int y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }
    int RowBytes() const { return stride_; }
    uint8_t* Bits() {
        ++version_;
        return pixels_.data();
    }
    const uint8_t* Bits() const { return pixels_.data(); }

    // Becomes an exact copy of other (size, format, pixels); null makes it empty.
    void Assign(const TBitmap* other);

    TCanvas* Canvas() {
        ++version_;
        return &canvas_;
    }
    // Changes whenever the pixels may have changed: every access that could write them moves it.
    uint64_t Version() const { return version_; }
    const TCanvas* Canvas() const { return &canvas_; }

    // Of a Windows bitmap file of fileSize bytes, read through read: how many bytes from its start
    // its decoding reads (the rest is never looked at). Throws as LoadFromBytes does when the
    // header alone refuses the file, so a huge file is refused before it is read.
    using FileReader = std::function<size_t(uint64_t offset, uint8_t* dst, size_t count)>;
    static uint64_t FileBytesToDecode(const FileReader& read, uint64_t fileSize);
    // Reads leadBytes into lead, then count rows of rowBytes each, one after another in the file
    // from offset, into rows[0] .. rows[count - 1]; how many bytes it read in all.
    using RowsReader = std::function<size_t(uint64_t offset, uint8_t* lead, size_t leadBytes, uint8_t* const* rows,
                                            size_t rowBytes, size_t count)>;
    // Decodes a Windows bitmap file of fileSize bytes read through read, reading no more of it
    // than decoding needs; a file stored as the bitmap's own rows goes straight into them through
    // readRows. Throws as LoadFromBytes does, and when the file reads short.
    void LoadFromFile(const FileReader& read, const RowsReader& readRows, uint64_t fileSize);
    // Decodes a Windows bitmap file; throws EngineError when the bytes are no valid bitmap.
    void LoadFromBytes(const uint8_t* data, size_t size);
    void LoadFromBytes(const std::vector<uint8_t>& bytes) { LoadFromBytes(bytes.data(), bytes.size()); }
    // Writes a 24-bit bottom-up Windows bitmap file.
    std::vector<uint8_t> SaveToBytes() const;

private:
    void Allocate(int width, int height);
    // Sets the clamped size and the row stride; the caller sizes the pixel store.
    void TakeGeometry(int width, int height);

    int width_ = 0, height_ = 0, stride_ = 0;
    TPixelFormat format_ = pfDevice;
    vesk::gfx::PixelStore pixels_;
    uint64_t version_ = 0;
    TCanvas canvas_;
};

namespace vesk::gfx {
// Row size of a 24-bit row: 3 bytes a pixel rounded up to a multiple of 4.
inline int Stride24(int width) { return (width * 3 + 3) & ~3; }
// True when a picture of this size has sides of 1..kMaxBitmapSide and its 24-bit rows take at
// most kMaxPictureBytes (computed in 64 bits, so no size overflows).
bool FitsPictureBudget(int64_t width, int64_t height);
// Memory a bitmap may keep for reuse after its picture was used; beyond it the memory is freed.
constexpr size_t kKeptScratchBytes = size_t{4} << 20;
}  // namespace vesk::gfx
