/*
 * Shows hints as mini-HTML and decides what the grid's cell hints and balloon tips say. A cell
 * hint starts at CMHintShow, which has ShowHintProc choose text, position and colour; the window
 * of the current hint class then measures, places and paints it. Balloons go another way: the tool
 * tip asks for its text through WMNotify, BalloonNeedText builds it for the cell under the mouse,
 * and BalloonMouseMove pops the tip once the mouse leaves that cell. balloonCell_ links the two
 * steps, with -1 for no cell.
 */
#include "grid/DarAvod_hint.h"

#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/Cp949.h"
#include "grid/MiniHtml.h"
#include "grid/RorArar.h"
#include "platform/controls/Forms.h"

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

// Measuring and drawing share this one call, so both wrap alike for the same width and font.
// HTMLDrawEx fills many results, of which only w and h are used here.
TSize THTMLHintWindow::Render(const AnsiString& Text, TRect r, bool measure) {
    AnsiString anchor, plain, focused, title, id, value, type;
    int w = 0, h = 0, anchors = 0, index = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(Canvas(), Text, r, nullptr, 0, 0, -1, 0, 1, false, measure, false, false, true,
               false, true, false, 0.0, clBlue, clNone, clNone, clGray, anchor, plain, focused,
               title, w, h, anchors, index, anchorRect, controlRect, id, value, type, nullptr,
               nullptr, nullptr);
    return {w, h};
}

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void*) {
    // The size depends on the canvas font, so it must be set before measuring; ActivateHint and
    // Paint do the same.
    Canvas()->SetFont(Font());
    const TSize s = Render(AHint, Rect(0, 0, MaxWidth, 0), true);
    return Rect(0, 0, s.cx, s.cy);
}

void THTMLHintWindow::ActivateHint(const TRect& ARect, const AnsiString& AHint) {
    Canvas()->SetFont(Font());
    TRect r = ARect;
    // ARect gives the position, but its width is not used: the text is measured again. A text of
    // 200 x 30 at (100, 50) gives the window (100, 50, 316, 84).
    const TSize s = Render(AHint, Rect(r.Left, r.Top, r.Left + 1008, r.Bottom), true);
    HintTextWidth = s.cx;
    HintTextHeight = s.cy;
    r.Right = r.Left + HintTextWidth + 16;
    r.Bottom = r.Top + HintTextHeight + 4;
    const int sw = Screen->Width(), sh = Screen->Height();
    // With a screen 1920 wide, Left 1800 and a text 200 wide, Right is 2016, so the window moves
    // to 1702..1918. One too wide for the screen stays where it was.
    if (r.Right > sw && sw + r.Left - r.Right - 2 >= 0) {
        r.Left = sw - r.Width() - 2;
        r.Right = r.Left + HintTextWidth + 16;
    }
    // The 6 is the 4 pixels of padding plus the 2 kept free below, so the height stays
    // HintTextHeight + 4.
    if (r.Bottom > sh && sh - HintTextHeight - 6 >= 0) {
        r.Bottom = sh - 2;
        r.Top = sh - HintTextHeight - 6;
    }
    THintWindow::ActivateHint(r, AHint);
}

void THTMLHintWindow::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    c->Pen()->SetColor(cl3DLight);
    c->Polyline({{r.Left, r.Bottom - 2}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
    // Drawn after the light edge, so the dark one takes the top right corner they share.
    c->Pen()->SetColor(cl3DDkShadow);
    c->Polyline({{r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Top - 1}});
    TRect text = r;
    text.Left += 4;
    text.Right -= 4;
    // Centres the text by the height ActivateHint stored, so that must have run first. A client
    // height of 34 and a text of 30 put it 2 pixels down.
    text.Top = r.Top + (r.Height() - HintTextHeight) / 2;
    text.Bottom = text.Top + HintTextHeight + 8;
    c->SetFont(Font());
    c->Brush()->SetColor(Color());
    Render(Text(), text, false);
}

// ---- The grid's switch -------------------------------------------------------------------

void ZIzeDavudaVeda::SetUseHTMLHints(bool Value) {
    useHTMLHints_ = Value;
    if (!Application) return;
    // The window on show was made of the old class: hints off and on again drop it.
    const bool shown = Application->ShowHint();
    Application->SetShowHint(false);
    if (Value)
        Application->HintWindowClass = [](TComponent* owner) -> THintWindow* {
            return new THTMLHintWindow(owner);
        };
    else
        Application->HintWindowClass = [](TComponent* owner) { return new THintWindow(owner); };
    // Restores the state read above, so hints that were off stay off.
    Application->SetShowHint(shown);
}

// ---- Balloon hints --------------------------------------------------------------------------

namespace {

// The tool tip's text buffer holds 1024 bytes, its title 100: longer ones are cut on a
// character boundary and end in "...".
constexpr std::size_t MaxBalloonText = 1024, MaxBalloonTitle = 100;

AnsiString Shortened(const AnsiString& s, std::size_t Max) {
    if (s.size() <= Max) return s;
    // The dots count toward Max: for a Max of 100 the text is cut to 97 bytes at most.
    return cp949::CutToWidth(s, Max - 3) + "...";
}

}  // namespace

void ZIzeDavudaVeda::BalloonChange(TObject*) {
    // While the form loads, properties are still arriving, so no tip is made from half-read
    // settings.
    if (ComponentState() & csLoading) return;
    if (balloon_->Enable()) BalloonInit();
    else BalloonDone();
}

void ZIzeDavudaVeda::BalloonInit() {
    // Delays and transparency are applied only when the tip is created; with one in place the call
    // changes nothing.
    if (balloonTip_) return;
    CreateToolTip();
    AddToolTip(TTI_ERROR, "DarAvod", "ToolTipText");
    // For each delay, -1 means leaving the tool tip's own value alone.
    if (balloon_->InitialDelay() != -1) balloonTip_->SetDelayTime(TTDT_INITIAL, balloon_->InitialDelay());
    if (balloon_->ReshowDelay() != -1) balloonTip_->SetDelayTime(TTDT_RESHOW, balloon_->ReshowDelay());
    if (balloon_->AutoHideDelay() != -1) balloonTip_->SetDelayTime(TTDT_AUTOPOP, balloon_->AutoHideDelay());
    // Transparency runs opposite to alpha: 55 gives an alpha of 200. At 0 no alpha is set at all.
    if (balloon_->Transparency() > 0) balloonTip_->SetAlpha(Byte(255 - balloon_->Transparency()));
}

void ZIzeDavudaVeda::BalloonDone() {
    balloonCell_ = {-1, -1};
    DestroyToolTip();
}

void ZIzeDavudaVeda::CreateToolTip() {
    if (!balloonTip_) balloonTip_ = new TBalloonToolTip(this, TTS_ALWAYSTIP | TTS_BALLOON);
}

void ZIzeDavudaVeda::DestroyToolTip() {
    if (!balloonTip_) return;
    TBalloonToolTip* tip = balloonTip_;
    // Cleared before the delete, so a message arriving during destruction finds no tip to use.
    balloonTip_ = nullptr;
    delete tip;
}

void ZIzeDavudaVeda::AddToolTip(int Icon, const AnsiString& Text, const AnsiString& Title) {
    if (!balloonTip_) return;
    // The tool is the grid's whole client area. Its text is asked for each time the tip
    // shows (WMNotify, TTN_NEEDTEXT), so Text only names the tool.
    (void)Text;
    // TTF_SUBCLASS lets the tip watch the grid's mouse messages itself, so the grid need not relay
    // them.
    balloonTip_->AddTool(this, TTF_IDISHWND | TTF_SUBCLASS);
    balloonTip_->SetTitle(Icon >= TTI_NONE && Icon <= TTI_ERROR ? Icon : TTI_NONE, Title);
}

void ZIzeDavudaVeda::WMNotify(TMessage& Message) {
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    // A date change still goes on to the base class after the event, while the tool tip codes
    // handled below end here.
    if (hdr && hdr->code == DTN_DATETIMECHANGE) {
        if (auto* picker = dynamic_cast<TDateTimePicker*>(FindControl(hdr->hwndFrom)); picker && OnDateTimeChange)
            OnDateTimeChange(this, Col(), Row(), picker->DateTime());
    } else if (hdr && (hdr->code == TTN_SHOW || hdr->code == TTN_POP)) {
        return;
    } else if (hdr && hdr->code == TTN_NEEDTEXT && balloonTip_) {
        if (balloon_->Enable()) BalloonNeedText(*reinterpret_cast<NMTTDISPINFO*>(hdr));
        return;
    }
    TBaseGrid::Dispatch(Message);
}

void ZIzeDavudaVeda::BalloonNeedText(NMTTDISPINFO& Info) {
    int c = -1, r = -1;
    const TPoint p = balloonTip_->ToolPoint();
    MouseToCell(p.X, p.Y, c, r);
    balloonText_.clear();
    // The tip reads the text through this pointer after the call returns, so it must point into a
    // member, not a local. Outside the cells it stays at an empty text, and Windows shows no tip
    // for that.
    Info.lpszText = balloonText_.c_str();
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount()) return;
    // c counts the shown columns; cell contents are looked up by real column.
    const int real = RemapCol(c);
    AnsiString text = GetCellEx(real, r);
    if (IsWideCell(real, r)) {
        text = cp949::FromWide(GetWideCells(real, r));
    } else if (text.find("{\\") != AnsiString::npos) {
        CellToRich(real, r, richEdit_);
        text = richEdit_->Lines()->Text();
        if (text.size() >= 2) text.resize(text.size() - 2);  // the last line's CR LF
    } else if (text.find('<') != AnsiString::npos) {
        text = HTMLStrip(text);
    }
    // Leading line breaks and tabs go, later tabs become spaces: CR LF TAB "A" TAB "B" gives "A
    // B".
    const std::size_t start = text.find_first_not_of("\r\n\t");
    text = start == AnsiString::npos ? AnsiString() : text.substr(start);
    std::replace(text.begin(), text.end(), '\t', ' ');
    text = Shortened(text, MaxBalloonText);
    // A tool tip shows its icon only beside a title, so the default is a space rather than
    // nothing.
    AnsiString title = " ";
    int icon = TTI_INFO;
    if (OnCellBalloon) OnCellBalloon(this, real, r, title, text, icon);
    // Holds the real column, which is why BalloonMouseMove maps its column before comparing.
    balloonCell_ = {real, r};
    // What the event gave must still fit the tool tip's buffers.
    balloonText_ = Shortened(text, MaxBalloonText);
    title = Shortened(title, MaxBalloonTitle);
    if (balloon_->TextColor() != clNone) balloonTip_->SetTipTextColor(balloon_->TextColor());
    if (balloon_->BackgroundColor() != clNone) balloonTip_->SetTipBkColor(balloon_->BackgroundColor());
    balloonTip_->SetTitle(icon, title);
    // Set again because assigning balloonText_ may have moved its buffer.
    Info.lpszText = balloonText_.c_str();
}

void ZIzeDavudaVeda::BalloonMouseMove(int X, int Y) {
    if (!balloonTip_ || !balloonTip_->TipShown() || balloonCell_.X < 0) return;
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (c >= 0 && c < ColCount() && RemapCol(c) == balloonCell_.X && r == balloonCell_.Y) return;
    // Forgotten before the pop, so further mouse moves return early until another balloon asks for
    // text.
    balloonCell_ = {-1, -1};
    balloonTip_->Pop();
}

// ---- Cell hints ----------------------------------------------------------------------------

void ZIzeDavudaVeda::CMHintShow(TMessage& Message) {
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info) {
        TBaseGrid::Dispatch(Message);
        return;
    }
    bool canShow = true;
    ShowHintProc(info->HintStr, canShow, *info);
    // A result of 0 lets the hint show; 1 suppresses it.
    Message.Result = canShow ? 0 : 1;
}

// Sources run from weakest to strongest, each overwriting HintStr: link, comment, the cell's own
// text, then GetCellHint. If none applies, the incoming text stays.
void ZIzeDavudaVeda::ShowHintProc(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo) {
    (void)CanShow;
    const TGridCoord at = MouseCoord(HintInfo.CursorPos.X, HintInfo.CursorPos.Y);
    TPoint pos = HintInfo.CursorPos;
    if (at.X >= 0 && at.Y >= 0 && at.X < ColCount() && at.Y < RowCount()) {
        hintCell_ = at;
        const TRect r = CellRect(at.X, at.Y);
        const int real = RemapCol(at.X);
        const AnsiString text = GetGridCell(real, at.Y);
        const bool html = RorArar::TextType(text, FEnableHTML) == RorArar::ttHTML;
        if (FAnchorHint && html) {
            THtmlDrawResult hit;
            if (HitCellHtml(at.X, at.Y, HintInfo.CursorPos.X, HintInfo.CursorPos.Y, hit) &&
                !hit.AnchorAtPoint.empty()) {
                // The link's title is preferred; its address serves when there is none.
                AnsiString hint = hit.AnchorTitle.empty() ? hit.AnchorAtPoint : hit.AnchorTitle;
                if (OnAnchorHint) OnAnchorHint(this, at.Y, real, hint);
                HintStr = hint;
            }
        }
        AnsiString comment;
        if (IsComment(real, at.Y, comment)) {
            HintStr = comment;
            pos = {r.Right, r.Top};
        } else {
            pos = {r.Left, r.Bottom + 6};
        }
        // The cell's own text as its hint: its wide text, its mini-HTML, or the text stripped.
        auto cellText = [&] {
            // The cell's own text opens level with the cell's top instead of below it.
            pos.Y = r.Top;
            if (IsWideCell(real, at.Y)) HintStr = cp949::FromWide(GetWideCells(real, at.Y));
            else if (FHTMLHint) HintStr = text;
            else HintStr = GetStrippedCell(real, at.Y);
        };
        const bool dataCell = at.X >= TBaseGrid::FixedCols() && at.Y >= TBaseGrid::FixedRows() &&
                              at.X < ColCount() - fixedRightCols_ && at.Y < RowCount() - fixedFooters_;
        if (FHintShowCells && dataCell) cellText();
        if (FHintShowLargeText) {
            Canvas()->SetFont(Font());
            const TPoint size = GetCellTextSize(real, at.Y, false);
            // Either dimension is enough: a text 140 wide in a cell 100 wide gets the hint, and so
            // do fixed cells, unlike with FHintShowCells.
            if (size.X > r.Width() || size.Y > r.Height()) cellText();
        }
        const bool footerRow = at.Y == RowCount() - 1 && floatingFooter_->Visible();
        if (!footerRow) GetCellHint(at.X, at.Y, HintStr);
    }
    // pos is in client coordinates, while the hint window is placed on the screen. Outside the
    // cells it is still the cursor position.
    HintInfo.HintPos = ClientToScreen(pos);
    HintInfo.HintColor = FHintColor;
}
