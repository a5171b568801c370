// The paint pipeline of the self-drawn controls and the windowed base's borders and
// built-in scroll bars.
#include "skin/ZoControl.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/SystemInfo.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoScrollBar.h"
#include "skin/ZoThemes.h"

// Draws windowed and windowless controls through an off-screen bitmap or straight to the screen,
// optionally blended with what lies behind them. Paint picks the target, points the control's
// canvas at it, lays down the parent's picture if transparent, then border and content, and
// finally copies the bitmap out. Controls fetch the background by sending WM_ERASEBKGND with a
// non-zero LParam to the parent, which a TZoCustomControl answers with its own full picture,
// asking its own parent in turn when it is transparent. One bitmap is shared between controls, so
// a paint must not count on what it finds there. The windowed base also keeps its bevels, border
// and child scroll bars in step with its size.
const TZoBevelCut OuterBevelKind[6] = {kbvNone, kbvLowered, kbvLowered, kbvLowered, kbvBorder, kbvFlatBorder};
const TZoBevelCut InnerBevelKind[6] = {kbvNone, kbvLowered, kbvLowered, kbvLowered, kbvBorder, kbvFlatBorder};
// The two kind tables above are indexed by TZoBevelKind and these four colour tables by
// TZoBevelCut, so their entries must stay in the order of those enums.
const TColor OuterBevelRaisedColor[6] = {clNone, clBtnShadow, clBtnHighlight, clBtnFace, cl3DDkShadow, clBtnShadow};
const TColor OuterBevelSunkenColor[6] = {clNone, clBtnHighlight, cl3DDkShadow, clBtnFace, cl3DDkShadow, clBtnShadow};
const TColor InnerBevelRaisedColor[6] = {clNone, cl3DDkShadow, clBtnShadow, clBtnFace, clWindow, clBtnFace};
const TColor InnerBevelSunkenColor[6] = {clNone, clBtnFace, clBtnShadow, clBtnFace, clWindow, clBtnFace};

TZoBitmap* SharedBuffer = nullptr;
int SharedBufferWidth = 2000;
int SharedBufferHeight = 2000;
int SharedBufferMargin = 500;

void InitSharedBuffer() {
    // The bitmap is made once and kept; a later call only sizes it again from the two variables,
    // so pointers to it stay valid.
    if (!SharedBuffer) SharedBuffer = new TZoBitmap();
    SharedBuffer->SetSize(SharedBufferWidth, SharedBufferHeight);
}

// Copies the action's image into Glyph. Returns false with Glyph untouched when the action is no
// TCustomAction, has no image list, or Glyph is null.
bool ActionImageGlyph(TBasicAction* Action, TBitmap* Glyph) {
    auto* a = dynamic_cast<TCustomAction*>(Action);
    TCustomImageList* images = a ? a->ImagesWithIndex() : nullptr;
    if (!images || !Glyph) return false;
    TBitmap g;
    g.SetSize(images->Width(), images->Height());
    // The fill comes before the draw, so pixels the image leaves unpainted end up fuchsia instead
    // of undefined.
    g.Canvas()->Brush()->SetColor(clFuchsia);
    g.Canvas()->FillRect({0, 0, images->Width(), images->Height()});
    images->Draw(g.Canvas(), 0, 0, a->ImageIndex());
    Glyph->Assign(&g);
    return true;
}

// Shifts later drawing by (dx, dy). The window origin moves the opposite way: from origin 0, dx =
// 30 gives -30, and logical x 0 then lands on device x 30. Shifts add up, so a call with the
// negated values undoes one.
void MoveWindowOrg(TCanvas* dc, int dx, int dy) {
    TPoint org;
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.X - dx, org.Y - dy, nullptr);
}

namespace {

// The buffer a paint of w x h draws into: the shared one when it is big enough, else a
// private one for this paint (a control larger than the screen's margin must not draw
// past the shared bitmap).
TZoBitmap* PaintBufferFor(TZoPerformance mode, int w, int h, bool clearShared,
                          std::unique_ptr<TZoBitmap>& own, bool clearOwn) {
    // With the default 2000 x 2000 bitmap, a 2500 x 100 paint fails the width test and falls
    // through to a private buffer. Only the w x h corner of the shared bitmap is cleared, since
    // nothing else of it is copied out.
    if (mode == kspSharedBuffer) {
        if (!SharedBuffer || SharedBuffer->Empty()) InitSharedBuffer();
        if (w <= SharedBuffer->Width() && h <= SharedBuffer->Height()) {
            if (clearShared) SharedBuffer->FillRect({0, 0, w, h}, ckTransparent);
            return SharedBuffer;
        }
        mode = kspDoubleBuffer;
    }
    // A null result tells the caller to draw straight on its canvas. A private buffer belongs to
    // own, so the returned pointer lasts only as long as the caller keeps own.
    if (mode != kspDoubleBuffer) return nullptr;
    own = std::make_unique<TZoBitmap>();
    own->SetSize(w, h);
    if (clearOwn) own->Clear(ckTransparent);
    return own.get();
}

// What the blending composes: the control's picture at opacity a over the background.
void Blend(TZoBitmap* buffer, TZoBitmap* background, int w, int h, int value) {
    // Only the low eight bits of value count, giving an opacity from 0 to 255.
    const Byte a = Byte(value & 0xFF);
    const TRect r{0, 0, w, h};
    buffer->SetAlpha(a, r);
    buffer->MergeDraw(background, 0, 0, r);
}

// Each windowless child of parent paints itself over dc (logical coordinates = the
// parent's client coordinates).
void PaintGraphicChildren(TWinControl* parent, TCanvas* dc) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* g = dynamic_cast<TGraphicControl*>(parent->Controls(i));
        if (!g || !g->Visible()) continue;
        // Saving and restoring around each child undoes its shifted origin and its clip; otherwise
        // the next child would be placed relative to this one and cut to its area.
        const int save = SaveDC(dc);
        MoveWindowOrg(dc, g->Left(), g->Top());
        IntersectClipRect(dc, 0, 0, g->Width(), g->Height());
        g->Perform(WM_PAINT, WPARAM(dc), 0);
        RestoreDC(dc, save);
    }
}

}  // namespace

// Has the parent draw its picture on dc, whose origin the caller has already moved to the parent's
// coordinates. When designFill is set and the parent is a form, a plain fill in the form's colour
// replaces the message.
void AskParent(TWinControl* parent, TCanvas* dc, const TRect& b, bool designFill) {
    TEraseBackgroundInfo info{Byte(keaPaintBackground), b};
    if (designFill && dynamic_cast<TCustomForm*>(parent)) {
        FillRect(dc, TRect{0, 0, parent->Width(), parent->Height()}, parent->Color());
        return;
    }
    // The non-zero LParam separates this request from an ordinary erase; see EraseBackground. The
    // info lives on this stack frame, so a receiver must not keep the pointer.
    parent->Perform(WM_ERASEBKGND, WPARAM(dc), LPARAM(&info));
}

// ---- TZoCustomControl -------------------------------------------------------------------
TZoCustomControl::TZoCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner), blendBackground_(std::make_unique<TZoBitmap>()),
      paintFont_(std::make_unique<TFont>()), blending_(std::make_unique<TZoBlending>()) {
    // The callback holds a bare this, which is why the destructor clears it before the members go.
    blending_->OnChange = [this](TObject*) { DoBlendingChanged(); };
    SetBounds(0, 0, 100, 30);
    SetColor(clBtnFace);
    controlStyle_ << csOpaque;
    paintFont_->Assign(Font());
}

TZoCustomControl::~TZoCustomControl() { blending_->OnChange = nullptr; }

void TZoCustomControl::SetPerformance(TZoPerformance p) {
    // Blending needs a buffer to compose in, and Paint skips it without one, so kspNoBuffer is
    // refused while blending is on.
    if (p == performance_ || (blending_->Enabled() && p == kspNoBuffer)) return;
    performance_ = p;
    Invalidate();
}

void TZoCustomControl::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TZoCustomControl::SetBlending(TZoBlending* b) {
    {
        // The copy's own notice would repaint; the rule below decides.
        auto hold = std::move(blending_->OnChange);
        blending_->OnChange = nullptr;
        blending_->Assign(b);
        blending_->OnChange = std::move(hold);
    }
    // The performance field is written directly because one Invalidate below covers both changes.
    // Switching blending off later does not bring kspNoBuffer back.
    if (blending_->Enabled() && performance_ == kspNoBuffer) performance_ = kspDoubleBuffer;
    if (!Loading()) Invalidate();
}

void TZoCustomControl::DoBlendingChanged() {
    if (blending_->Enabled() && performance_ == kspNoBuffer) SetPerformance(kspDoubleBuffer);
    Invalidate();
}

void TZoCustomControl::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    BorderChanged();
    Invalidate();
}

void TZoCustomControl::SetBevelSides(TZoBevelSides v) {
    if (v == bevelSides_) return;
    bevelSides_ = v;
    BorderChanged();
    Invalidate();
}

void TZoCustomControl::SetBevelWidth(int v) {
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    BorderChanged();
    Invalidate();
}

void TZoCustomControl::SetBevelInner(TZoBevelCut v) {
    if (v == bevelInner_) return;
    // A single cut set by hand no longer matches a preset, so the kind becomes kbkNone. That step
    // leaves both cuts alone, and the outer one therefore keeps the value the preset gave it.
    SetBevelKind(kbkNone);
    bevelInner_ = v;
    BorderChanged();
    Invalidate();
}

void TZoCustomControl::SetBevelOuter(TZoBevelCut v) {
    if (v == bevelOuter_) return;
    SetBevelKind(kbkNone);
    bevelOuter_ = v;
    BorderChanged();
    Invalidate();
}

// A preset writes both cuts from the tables. kbkNone changes only the kind and keeps the cuts in
// force, which SetBevelInner and SetBevelOuter rely on.
void TZoCustomControl::SetBevelKind(TZoBevelKind v) {
    if (v == bevelKind_) return;
    if (v != kbkNone) {
        bevelInner_ = InnerBevelKind[v];
        bevelOuter_ = OuterBevelKind[v];
    }
    bevelKind_ = v;
    BorderChanged();
    Invalidate();
}

// The area inside border and bevels. For 100 x 30 with border 1, bevel width 2, both cuts set and
// all sides on, the inflate gives {1, 1, 99, 29}, t is 2 * 2 = 4, and the result is {5, 5, 95,
// 25}. A side left out of bevelSides_ loses only the border width.
TRect TZoCustomControl::GetBorderRect() const {
    TRect r{0, 0, curWidth_, curHeight_};
    InflateRect(r, -borderWidth_, -borderWidth_);
    const int t = bevelWidth_ * ((bevelInner_ != kbvNone) + (bevelOuter_ != kbvNone));
    if (bevelSides_ & BevelSide(kbsLeft)) r.Left += t;
    if (bevelSides_ & BevelSide(kbsTop)) r.Top += t;
    if (bevelSides_ & BevelSide(kbsRight)) r.Right -= t;
    if (bevelSides_ & BevelSide(kbsBottom)) r.Bottom -= t;
    return r;
}

// The border rectangle less the built-in bars; this is where content may be drawn. A bar that does
// not exist takes no room.
TRect TZoCustomControl::GetClientRect() const {
    TRect r = GetBorderRect();
    if (vBar_) r.Right -= vBar_->Width();
    if (hBar_) r.Bottom -= hBar_->Height();
    return r;
}

void TZoCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The size is read back from the base rather than taken from the arguments, so the cached
    // values match what the base settled on before the bars are placed.
    curWidth_ = Width();
    curHeight_ = Height();
    UpdateScrollBars();
}

void TZoCustomControl::SetParent(TWinControl* AParent) {
    TCustomControl::SetParent(AParent);
    // InitScrollBars does nothing without a parent, so a style chosen earlier takes effect here.
    // Running it again from CreateWnd is harmless, as existing bars are kept.
    if (AParent) InitScrollBars();
}

void TZoCustomControl::CreateWnd() {
    TCustomControl::CreateWnd();
    if (Parent()) InitScrollBars();
}

void TZoCustomControl::DoLoaded() {
    TCustomControl::DoLoaded();
    UpdateScrollBars();
}

void TZoCustomControl::SetScrollBars(TScrollStyle s) {
    if (s == scrollBars_) return;
    scrollBars_ = s;
    // The bars are matched to the new style before the window is remade; the InitScrollBars call
    // in CreateWnd then finds nothing to add or remove.
    if (Parent()) InitScrollBars();
    if (HandleAllocated()) RecreateWnd();
}

TZoCustomScrollBar* TZoCustomControl::CreateScrollBar() { return new TZoCustomScrollBar(this); }

// One measure serves both directions: the height of the horizontal bar and the width of the
// vertical one.
int TZoCustomControl::GetScrollBarHeight() const { return GetSystemMetrics(SM_CYVTHUMB); }

void TZoCustomControl::InitScrollBars() {
    if (!Parent()) return;
    // A bar the style still asks for is kept with its values: the window may be made long
    // after the program set them.
    const bool wantH = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool wantV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    if (!wantH && hBar_) {
        // The pointer is cleared along with the deletion because sizing, scrolling and
        // GetClientRect all take a non-null pointer as a live bar.
        delete hBar_;
        hBar_ = nullptr;
    }
    if (!wantV && vBar_) {
        delete vBar_;
        vBar_ = nullptr;
    }
    if (wantH && !hBar_) {
        hBar_ = CreateScrollBar();
        hBar_->SetBorderWidth(0);
        hBar_->SetParent(this);
        hBar_->SetKind(sbHorizontal);
        hBar_->SetHeight(GetScrollBarHeight());
        hBar_->SetTransparent(false);
        hBar_->OnScroll = [this](TObject* s, TZoScrollCode c, int& p) { DoHScroll(s, c, p); };
    }
    if (wantV && !vBar_) {
        vBar_ = CreateScrollBar();
        vBar_->SetBorderWidth(0);
        vBar_->SetParent(this);
        vBar_->SetKind(sbVertical);
        vBar_->SetWidth(GetScrollBarHeight());
        vBar_->SetTransparent(false);
        vBar_->OnScroll = [this](TObject* s, TZoScrollCode c, int& p) { DoVScroll(s, c, p); };
    }
    UpdateScrollBars();
}

// Places the bars along the bottom and right edges inside the border. In a borderless 200 x 100
// area with bars 16 thick, the horizontal one gets (0, 84) at 184 x 16 and the vertical one (184,
// 0) at 16 x 84, leaving a 16 x 16 corner that PaintBorder fills.
void TZoCustomControl::UpdateScrollBars() {
    if (curWidth_ < 0 || curHeight_ < 0) return;
    const TRect b = GetBorderRect();
    TRect r{0, 0, curWidth_, curHeight_};
    if (Parent()) {
        r = ClientRect();
        // Each side of the client rectangle moves in by the border's thickness on that side: with
        // curWidth_ 100 and b.Right 95, the right edge moves 5 to the left.
        r = {r.Left + b.Left, r.Top + b.Top, r.Right - (curWidth_ - b.Right),
             r.Bottom - (curHeight_ - b.Bottom)};
    }
    const int h = hBar_ ? hBar_->Height() : 0;
    const int w = vBar_ ? vBar_->Width() : 0;
    if (hBar_) hBar_->SetBounds(r.Left, r.Bottom - h, r.Right - w - r.Left, h);
    if (vBar_) vBar_->SetBounds(r.Right - w, r.Top, w, r.Bottom - h - r.Top);
}

static TZoCustomScrollBar* ScrollBarOf(TZoCustomScrollBar* h, TZoCustomScrollBar* v, int bar) {
    // Codes other than SB_HORZ and SB_VERT give null, as does a bar the style does not have.
    // Readers then report 0 or false, and setters change no bar but still repaint if asked.
    return bar == SB_HORZ ? h : bar == SB_VERT ? v : nullptr;
}

int TZoCustomControl::GetScrollPos(int bar) const {
    TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar);
    return sb ? sb->Position() : 0;
}

void TZoCustomControl::GetScrollRange(int bar, int& min, int& max) const {
    TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar);
    min = sb ? sb->Min() : 0;
    max = sb ? sb->Max() : 0;
}

bool TZoCustomControl::GetScrollInfo(int bar, SCROLLINFO& info) const {
    TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar);
    // On failure info is left as the caller passed it. On success all four values are filled in,
    // whatever its mask says.
    if (!sb) return false;
    info.nMin = sb->Min();
    info.nMax = sb->Max();
    info.nPage = UINT(sb->PageSize());
    info.nPos = sb->Position();
    return true;
}

void TZoCustomControl::SetScrollPos(int bar, int pos, bool redraw) {
    if (TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar)) sb->SetPosition(pos);
    if (redraw) Invalidate();
}

void TZoCustomControl::SetScrollRange(int bar, int min, int max, bool redraw) {
    if (TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar)) {
        sb->SetMin(min);
        sb->SetMax(max);
    }
    if (redraw) Invalidate();
}

void TZoCustomControl::SetScrollInfo(int bar, const SCROLLINFO& info, bool redraw) {
    if (TZoCustomScrollBar* sb = ScrollBarOf(hBar_, vBar_, bar)) {
        // All four values are applied without looking at the mask, so the caller must fill each of
        // them. The position goes last, when the new range and page are already in place.
        sb->SetMin(info.nMin);
        sb->SetMax(info.nMax);
        sb->SetPageSize(int(info.nPage));
        sb->SetPosition(info.nPos);
    }
    if (redraw) Invalidate();
}

// Turns the bar's event into the WM_HSCROLL message a native bar would send, code in the low word
// and position in the high word, so the position carried is limited to 16 bits.
void TZoCustomControl::DoHScroll(TObject*, TZoScrollCode code, int& pos) {
    Perform(WM_HSCROLL, MakeLParam(int(code), pos), 0);
    // The handler may have moved the bar, so the position it ended on goes back to the caller. The
    // test is repeated because the handler could also have changed the style and removed the bar.
    if (hBar_) pos = hBar_->Position();
}

void TZoCustomControl::DoVScroll(TObject*, TZoScrollCode code, int& pos) {
    Perform(WM_VSCROLL, MakeLParam(int(code), pos), 0);
    if (vBar_) pos = vBar_->Position();
}

// Repaints only the frame, as four strips that do not overlap. With a border rectangle of {5, 5,
// 95, 25} in 100 x 30 they are the full-height left and right strips, 5 wide, and the top and
// bottom ones from x 5 to 95.
void TZoCustomControl::InvalidateBorder() {
    const TRect b = GetBorderRect();
    const int w = curWidth_, h = curHeight_;
    if (b == TRect{0, 0, w, h}) return;
    InvalidateRect({0, 0, b.Left, h});
    InvalidateRect({b.Left, 0, b.Right, b.Top});
    InvalidateRect({b.Right, 0, w, h});
    InvalidateRect({b.Left, b.Bottom, b.Right, h});
    if (scrollBars_ == ssBoth) InvalidateRect({b.Right - 20, b.Bottom - 20, b.Right, b.Bottom});
}

void TZoCustomControl::MouseEnter() { mouseInControl_ = true; }
void TZoCustomControl::MouseLeave() { mouseInControl_ = false; }

void TZoCustomControl::HasFocus() {
    isFocused_ = true;
    Invalidate();
}

void TZoCustomControl::KillFocus() {
    isFocused_ = false;
    Invalidate();
}

void TZoCustomControl::PaintBorder() {
    TCanvas* c = Canvas();
    const int w = curWidth_, h = curHeight_;
    // The corner between two bars is filled before the early return, since it needs paint even
    // when there is no border.
    if (scrollBars_ == ssBoth) FillRect(c, TRect{w - 20, h - 20, w, h}, Color());
    if (GetBorderRect() == TRect{0, 0, w, h}) return;
    // Visual styles are never bound here (UseThemes is false): the classic border.
    TRect r{0, 0, w, h};
    if (bevelWidth_ > 0) {
        if (bevelOuter_ != kbvNone)
            DrawBevel(c, r, bevelSides_, bevelWidth_, OuterBevelRaisedColor[bevelOuter_],
                      OuterBevelSunkenColor[bevelOuter_]);
        if (bevelInner_ != kbvNone)
            DrawBevel(c, r, bevelSides_, bevelWidth_, InnerBevelRaisedColor[bevelInner_],
                      InnerBevelSunkenColor[bevelInner_]);
    }
    // One frame in the control's own colour for each pixel of border width, each a pixel further
    // in than the last.
    for (int i = 0; i < borderWidth_; ++i) {
        DrawRect(c, r, Color());
        InflateRect(r, -1, -1);
    }
}

void TZoCustomControl::PaintBuffer() {
    // A transparent control must not fill here: the parent's picture is already in place and would
    // be covered.
    if (!transparent_) FillRect(Canvas(), GetBorderRect(), Color());
}

void TZoCustomControl::PaintWindow(TCanvas*) {
    // The pipeline covers the whole window itself.
    Paint();
}

void TZoCustomControl::Paint() {
    const int w = curWidth_, h = curHeight_;
    if (w <= 0 || h <= 0) return;
    TCanvas* canvas = Canvas();
    TCanvas* D = canvas->Handle();
    std::unique_ptr<TZoBitmap> own;
    TZoBitmap* buffer = PaintBufferFor(performance_, w, h, true, own, true);
    // The canvas must get its own handle back on every way out, including an exception, or it
    // would go on drawing into a buffer that may be gone.
    auto giveBack = ScopeExit([&] { canvas->SetHandle(D); });
    // PaintBorder and PaintBuffer draw through Canvas(), so changing its handle sends their output
    // to the buffer without their knowing.
    if (buffer) canvas->SetHandle(buffer->Canvas());
    TCanvas* dc = canvas->Handle();
    paintFont_->Assign(Font());
    if (transparent_) PaintOwnerBackground(dc);

    // The area kept out of the border's clip. With both bars it stops at the client rectangle, so
    // the corner square between the bars stays paintable for PaintBorder.
    TRect inner = GetBorderRect();
    if (scrollBars_ == ssBoth) {
        const TRect cr = GetClientRect();
        inner.Right = cr.Right;
        inner.Bottom = cr.Bottom;
    }
    int save = SaveDC(dc);
    ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    PaintBorder();
    RestoreDC(dc, save);

    save = SaveDC(dc);
    if (scrollBars_ == ssBoth) {
        const TRect cr = GetClientRect();
        // The content is held to the client rectangle so that its fill cannot cover the corner
        // just painted.
        IntersectClipRect(dc, cr.Left, cr.Top, cr.Right, cr.Bottom);
    }
    PaintBuffer();
    RestoreDC(dc, save);

    // The background is composed in a second bitmap of the control's size, made fully opaque
    // first, and then merged with the finished picture at the blending value.
    if (buffer && blending_->Enabled()) {
        blendBackground_->SetSize(w, h);
        blendBackground_->SetAlpha(255);
        PaintOwnerBackground(blendBackground_->Canvas());
        Blend(buffer, blendBackground_.get(), w, h, blending_->Value());
    }
    if (buffer) {
        // The canvas gets its real handle back before the copy, so that the buffer is no longer
        // its target while it is drawn out.
        canvas->SetHandle(D);
        buffer->Draw(D, 0, 0, TRect{0, 0, w, h}, false);
    }
}

// Draws what lies behind this control onto dc, in this control's coordinates, and leaves the state
// of dc as it was.
void TZoCustomControl::PaintOwnerBackground(TCanvas* dc) {
    TWinControl* parent = Parent();
    if (!parent || curWidth_ <= 0 || curHeight_ <= 0 || !dc) return;
    const int save = SaveDC(dc);
    auto restore = ScopeExit([&] { RestoreDC(dc, save); });
    const TPoint P{Left(), Top()};
    const TRect bounds = BoundsRect();
    if (Designing() || performance_ != kspNoBuffer) {
        // For a control at (30, 40) the origin moves by (-30, -40), so the parent's point (30, 40)
        // lands on this control's (0, 0).
        MoveWindowOrg(dc, -P.X, -P.Y);
        AskParent(parent, dc, bounds, Designing());
        // A blended control also shows its parent's windowless children, which are painted over
        // the parent's picture in a separate pass.
        if (blending_->Enabled()) PaintGraphicChildren(parent, dc);
        return;
    }
    // Without a buffer, dc is the real target, so the parent draws into a bitmap of this control's
    // size and only that much is copied over. The origin is set back before the copy.
    TZoBitmap tmp;
    tmp.SetSize(curWidth_, curHeight_);
    TCanvas* t = tmp.Canvas();
    MoveWindowOrg(t, -P.X, -P.Y);
    AskParent(parent, t, bounds, false);
    MoveWindowOrg(t, P.X, P.Y);
    tmp.Draw(dc, 0, 0, false);
}

void TZoCustomControl::EraseBackground(TMessage& Message) {
    auto* dc = reinterpret_cast<TCanvas*>(Message.WParam);
    Message.Result = 1;
    if (!dc) return;
    // An ordinary erase is reported as done but paints nothing, because Paint covers the whole
    // window; only a transparent control at design time draws its background here.
    if (Message.LParam == 0) {
        if (Designing() && transparent_) PaintOwnerBackground(dc);
        return;
    }
    // A child asks for what lies behind it: this control's whole picture, border included.
    TCanvas* canvas = Canvas();
    canvas->Lock();
    // The canvas is borrowed to draw on the child's dc, so it is locked and its former handle is
    // put back before the unlock.
    TCanvas* old = canvas->Handle();
    canvas->SetHandle(dc);
    auto giveBack = ScopeExit([&] {
        canvas->SetHandle(old);
        canvas->Unlock();
    });
    if (transparent_) PaintOwnerBackground(dc);
    PaintBorder();
    const int save = SaveDC(dc);
    if (scrollBars_ == ssBoth) {
        const TRect cr = GetClientRect();
        IntersectClipRect(dc, cr.Left, cr.Top, cr.Right, cr.Bottom);
    }
    PaintBuffer();
    RestoreDC(dc, save);
}

void TZoCustomControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER: {
        // The base handler can run program code that frees this control; the guard notices, and no
        // member may be touched after that.
        TControlFreeGuard guard(this);
        TCustomControl::Dispatch(Message);
        if (!guard.Freed()) MouseEnter();
        return;
    }
    case CM_MOUSELEAVE: {
        TControlFreeGuard guard(this);
        TCustomControl::Dispatch(Message);
        if (!guard.Freed()) MouseLeave();
        return;
    }
    case CM_ENTER:
        // The focus state changes before the base handler runs, so code called from there already
        // sees the new value.
        HasFocus();
        TCustomControl::Dispatch(Message);
        return;
    case CM_EXIT:
        KillFocus();
        TCustomControl::Dispatch(Message);
        return;
    case WM_ERASEBKGND:
        EraseBackground(Message);
        return;
    case WM_SIZE: {
        TControlFreeGuard guard(this);
        TCustomControl::Dispatch(Message);
        if (guard.Freed()) return;
        curWidth_ = Width();
        curHeight_ = Height();
        UpdateScrollBars();
        return;
    }
    case WM_THEMECHANGED:
        Invalidate();
        TCustomControl::Dispatch(Message);
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// ---- TZoGraphicControl ------------------------------------------------------------------
TZoGraphicControl::TZoGraphicControl(TComponent* AOwner)
    : TGraphicControl(AOwner), blendBackground_(std::make_unique<TZoBitmap>()),
      paintFont_(std::make_unique<TFont>()), blending_(std::make_unique<TZoBlending>()) {
    SetBounds(0, 0, 100, 30);
    SetColor(clBtnFace);
    controlStyle_ << csOpaque;
    paintFont_->Assign(Font());
}

TZoGraphicControl::~TZoGraphicControl() = default;

void TZoGraphicControl::SetPerformance(TZoPerformance p) {
    // The same rule as in the windowed base: no unbuffered mode while blending is on.
    if (p == performance_ || (blending_->Enabled() && p == kspNoBuffer)) return;
    performance_ = p;
    Invalidate();
}

void TZoGraphicControl::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TZoGraphicControl::SetBlending(TZoBlending* b) {
    blending_->Assign(b);
    if (blending_->Enabled() && performance_ == kspNoBuffer) performance_ = kspDoubleBuffer;
    if (!(ComponentState() & csLoading)) Invalidate();
}

void TZoGraphicControl::DoLoaded() {
    TGraphicControl::DoLoaded();
    // SetBlending holds back its repaint while the control is loading, so one is asked for at the
    // end.
    Invalidate();
}

void TZoGraphicControl::MouseEnter() { mouseInControl_ = true; }
void TZoGraphicControl::MouseLeave() { mouseInControl_ = false; }

void TZoGraphicControl::PaintBuffer() {
    if (!transparent_) FillRect(Canvas(), GetClientRect(), Color());
}

void TZoGraphicControl::Paint() {
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0) return;
    TCanvas* canvas = Canvas();
    canvas->Lock();
    TCanvas* D = canvas->Handle();
    std::unique_ptr<TZoBitmap> own;
    // Neither kind of buffer is cleared here, so the parent's picture or PaintBuffer has to cover
    // every pixel; the shared bitmap can still hold another control's picture.
    TZoBitmap* buffer = PaintBufferFor(performance_, w, h, false, own, false);
    auto giveBack = ScopeExit([&] {
        // On the normal buffered path the handle was put back before the final copy; this catches
        // early exits. It must happen before the unlock.
        if (canvas->Handle() != D) canvas->SetHandle(D);
        canvas->Unlock();
    });
    if (buffer) canvas->SetHandle(buffer->Canvas());
    TCanvas* dc = canvas->Handle();
    paintFont_->Assign(Font());
    if (transparent_) PaintOwnerBackground(dc);
    PaintBuffer();
    if (buffer && blending_->Enabled()) {
        blendBackground_->SetSize(w, h);
        blendBackground_->SetAlpha(255);
        PaintOwnerBackground(blendBackground_->Canvas());
        Blend(buffer, blendBackground_.get(), w, h, blending_->Value());
    }
    if (buffer) {
        canvas->SetHandle(D);
        buffer->Draw(D, 0, 0, TRect{0, 0, w, h}, false);
    }
}

void TZoGraphicControl::PaintOwnerBackground(TCanvas* dc) {
    TWinControl* parent = Parent();
    // A windowless control has no window of its own and relies on the parent's, so nothing is
    // drawn until that handle exists.
    if (!parent || !parent->HandleAllocated() || Width() <= 0 || Height() <= 0 || !dc) return;
    const int save = SaveDC(dc);
    auto restore = ScopeExit([&] { RestoreDC(dc, save); });
    const TPoint P{Left(), Top()};
    if (Designing() || performance_ != kspNoBuffer) {
        MoveWindowOrg(dc, -P.X, -P.Y);
        AskParent(parent, dc, BoundsRect(), Designing());
        return;
    }
    TZoBitmap tmp;
    tmp.SetSize(Width(), Height());
    TCanvas* t = tmp.Canvas();
    MoveWindowOrg(t, -P.X, -P.Y);
    AskParent(parent, t, BoundsRect(), false);
    MoveWindowOrg(t, P.X, P.Y);
    tmp.Draw(dc, 0, 0, false);
}

void TZoGraphicControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER: {
        TControlFreeGuard guard(this);
        TGraphicControl::Dispatch(Message);
        if (!guard.Freed()) MouseEnter();
        return;
    }
    case CM_MOUSELEAVE: {
        TControlFreeGuard guard(this);
        TGraphicControl::Dispatch(Message);
        if (!guard.Freed()) MouseLeave();
        return;
    }
    default:
        TGraphicControl::Dispatch(Message);
    }
}

// Keeps the wide caption and passes the control a CP949 copy. Returns false, with nothing touched,
// when the text is unchanged. Characters CP949 lacks survive only in Caption.
bool AssignWideCaption(TControl* Control, WideString& Caption, bool& Setting, const WideString& s) {
    if (s == Caption) return false;
    Caption = s;
    // The flag is true just while SetText runs, so code reached from that call can tell this
    // narrowed copy from a text set elsewhere. The scope exit clears it even if SetText throws.
    Setting = true;
    auto done = ScopeExit([&] { Setting = false; });
    Control->SetText(cp949::FromWide(s));
    return true;
}
