#include "grid/DarAvod_hint.h"

#include "grid/DarAvod.h"
#include "grid/MiniHtml.h"
#include "platform/controls/Forms.h"

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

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
    Canvas()->SetFont(Font());
    const TSize s = Render(AHint, Rect(0, 0, MaxWidth, 0), true);
    return Rect(0, 0, s.cx, s.cy);
}

void THTMLHintWindow::ActivateHint(const TRect& ARect, const AnsiString& AHint) {
    Canvas()->SetFont(Font());
    TRect r = ARect;
    const TSize s = Render(AHint, Rect(r.Left, r.Top, r.Left + 1008, r.Bottom), true);
    HintTextWidth = s.cx;
    HintTextHeight = s.cy;
    r.Right = r.Left + HintTextWidth + 16;
    r.Bottom = r.Top + HintTextHeight + 4;
    const int sw = Screen->Width(), sh = Screen->Height();
    if (r.Right > sw && sw + r.Left - r.Right - 2 >= 0) {
        r.Left = sw - r.Width() - 2;
        r.Right = r.Left + HintTextWidth + 16;
    }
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
    c->Pen()->SetColor(cl3DDkShadow);
    c->Polyline({{r.Left, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Top - 1}});
    TRect text = r;
    text.Left += 4;
    text.Right -= 4;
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
    Application->SetShowHint(shown);
}
