// Fonts, pens and brushes.
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/graphics/Graphics.h"

namespace {

struct FaceMap {
    const char* face;    // Windows face name, CP949
    const char* family;  // installed family
};

// The faces the program and its forms name. Proportional Korean and Latin sans faces go
// to NanumGothic, whose Latin glyphs are close to Gulim's widths; serif faces to
// NanumMyeongjo; the fixed-pitch ("체") faces to NanumGothicCoding.
const FaceMap kFaces[] = {
    {"굴림", "NanumGothic"}, {"Gulim", "NanumGothic"},
    {"돋움", "NanumGothic"}, {"Dotum", "NanumGothic"},
    {"새굴림", "NanumGothic"}, {"New Gulim", "NanumGothic"},
    {"맑은 고딕", "NanumBarunGothic"}, {"Malgun Gothic", "NanumBarunGothic"},
    {"바탕", "NanumMyeongjo"}, {"Batang", "NanumMyeongjo"},
    {"궁서", "NanumMyeongjo"}, {"Gungsuh", "NanumMyeongjo"},
    {"굴림체", "NanumGothicCoding"}, {"GulimChe", "NanumGothicCoding"},
    {"돋움체", "NanumGothicCoding"}, {"DotumChe", "NanumGothicCoding"},
    {"바탕체", "NanumGothicCoding"}, {"BatangChe", "NanumGothicCoding"},
    {"궁서체", "NanumGothicCoding"}, {"GungsuhChe", "NanumGothicCoding"},
    {"Courier New", "NanumGothicCoding"}, {"Courier", "NanumGothicCoding"},
    {"Fixedsys", "NanumGothicCoding"}, {"Lucida Console", "NanumGothicCoding"},
    {"Times New Roman", "NanumMyeongjo"}, {"Times", "NanumMyeongjo"},
    {"Tahoma", "NanumGothic"}, {"MS Sans Serif", "NanumGothic"},
    {"Microsoft Sans Serif", "NanumGothic"}, {"MS Shell Dlg", "NanumGothic"},
    {"MS Shell Dlg 2", "NanumGothic"}, {"Arial", "NanumGothic"},
    {"Verdana", "NanumGothic"}, {"System", "NanumGothic"},
    {"나눔고딕", "NanumGothic"}, {"나눔명조", "NanumMyeongjo"},
};

}  // namespace

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// ---- TFont ------------------------------------------------------------------------------
TFont::TFont() : name_("굴림") {}

AnsiString TFont::MapFaceName(const AnsiString& faceName) {
    // Asked at every font change a canvas draws with; the comparison converts and collates
    // each table entry, so the answer is kept per raw name for the life of the process.
    static std::mutex lock;
    static std::unordered_map<std::string, AnsiString> known;
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find(faceName); it != known.end()) return it->second;
    AnsiString family = "NanumGothic";
    const AnsiString face = Trim(faceName);
    for (const auto& f : kFaces)
        if (AnsiSameText(face, f.face)) {
            family = f.family;
            break;
        }
    if (known.size() >= 4096) known.clear();  // names from documents must not grow it forever
    known.emplace(faceName, family);
    return family;
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) return;
        name_ = f->name_;
        // The height follows the source's points at this font's resolution, as the class
        // library does when a printer font takes a screen font.
        height_ = f->pixelsPerInch_ == pixelsPerInch_
                      ? f->height_
                      : MulDiv(f->height_, pixelsPerInch_, f->pixelsPerInch_);
        color_ = f->color_;
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        orientation_ = f->orientation_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::SetName(const AnsiString& v) {
    if (v.empty() || v == name_) return;  // an empty face keeps the current one
    name_ = v;
    Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, pixelsPerInch_, 72)); }

void TFont::SetHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Changed();
}

void TFont::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TFont::SetStyle(TFontStyles v) {
    v &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TFont::SetCharset(TFontCharset v) {
    if (v == charset_) return;
    charset_ = v;
    Changed();
}

void TFont::SetOrientation(int v) {
    v %= 3600;
    if (v == orientation_) return;
    orientation_ = v;
    Changed();
}

void TFont::SetPitch(TFontPitch v) {
    if (v == pitch_) return;
    pitch_ = v;
    Changed();
}

// ---- TPen -------------------------------------------------------------------------------
void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TPen::SetWidth(int v) {
    if (v < 0) v = 0;
    if (v == width_) return;
    width_ = v;
    Changed();
}

void TPen::SetStyle(TPenStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TPen::SetMode(TPenMode v) {
    if (v == mode_) return;
    mode_ = v;
    Changed();
}

// ---- TBrush -----------------------------------------------------------------------------
TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this) return;
        color_ = b->color_;
        style_ = b->style_;
        if (b->bitmap_) {
            if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(b->bitmap_.get());
        } else {
            bitmap_.reset();
        }
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor v) {
    if (v == color_ && style_ != bsClear) return;
    color_ = v;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TBrush::SetBitmap(TBitmap* v) {
    if (!v) {
        if (!bitmap_) return;
        bitmap_.reset();
    } else {
        if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
        bitmap_->Assign(v);
    }
    Changed();
}
