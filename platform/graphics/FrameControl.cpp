// DrawFrameControl: the classic buttons, check boxes, radio buttons, scroll arrows, caption
// buttons and menu glyphs.
#include <algorithm>

#include "platform/graphics/GdiInternal.h"

namespace {

QColor Sys(int index) { return gdi::Rgb(GetSysColor(index)); }

// A square of side min(w, h) centred in r.
TRect CenteredSquare(const TRect& r) {
    // The spare space is halved with integer division: a 16 x 14 rectangle gives a side of 14,
    // moved one pixel right and none down.
    int s = std::min(r.Width(), r.Height());
    int l = r.Left + (r.Width() - s) / 2, t = r.Top + (r.Height() - s) / 2;
    return {l, t, l + s, t + s};
}

// Pushed, checked and flat buttons share the sunken edge, and flat also drops its 3-D colours.
// BF_ADJUST shrinks r to the inside of the border, which DrawFrameControl may hand back to its
// caller.
void PushButtonFace(TCanvas* dc, TRect& r, unsigned state) {
    if (state & (DFCS_PUSHED | DFCS_CHECKED | DFCS_FLAT))
        DrawEdge(dc, &r, EDGE_SUNKEN,
                 BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0u));
    else
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
}

// A scroll or caption button: raised, or flat and sunken when pushed.
void SmallButtonFace(TCanvas* dc, TRect& r, unsigned state) {
    // With BF_FLAT the outer ring has the shadow colour all round, so a pushed button shows a
    // plain frame. A flat button at rest has just the inner ring, which DrawEdge paints in the
    // face colour and so does not show.
    if (state & DFCS_PUSHED)
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
    else if (state & DFCS_FLAT)
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
    else
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
}

// Glyphs drawn twice when inactive: highlight offset by one, then shadow.
template <class F>
void Glyph(unsigned state, const QColor& normal, F draw) {
    if (state & DFCS_INACTIVE) {
        // The order matters: the shadow copy must cover the highlight where they overlap, leaving
        // a light rim one pixel to the lower right.
        draw(1, Sys(COLOR_BTNHIGHLIGHT));
        draw(0, Sys(COLOR_BTNSHADOW));
    } else {
        draw(0, normal);
    }
}

// A filled triangle pointing in direction 0 up, 1 down, 2 left, 3 right, centred in r.
void Arrow(QPainter* p, const TRect& r, int dir, int shift, const QColor& c) {
    int s = std::min(r.Width(), r.Height());
    int half = std::max(1, (s - 6) / 4 + 1);  // 16 px gives a 7 x 4 arrow
    int cx = (r.Left + r.Right) / 2 + shift, cy = (r.Top + r.Bottom) / 2 + shift;
    // Each step draws a strip two pixels shorter than the last. For a 16-pixel square half is 3,
    // so the lengths are 7, 5, 3 and 1, at offsets -1 to 2 from the centre along the pointing
    // direction.
    for (int i = 0; i <= half; ++i) {
        int len = 2 * (half - i) + 1;
        int off = i - half / 2;
        switch (dir) {
            case 0: p->fillRect(QRect(cx - (len / 2), cy - off, len, 1), c); break;
            case 1: p->fillRect(QRect(cx - (len / 2), cy + off, len, 1), c); break;
            case 2: p->fillRect(QRect(cx - off, cy - (len / 2), 1, len), c); break;
            default: p->fillRect(QRect(cx + off, cy - (len / 2), 1, len), c); break;
        }
    }
}

// The 7 x 7 check mark, scaled up in whole pixels for larger boxes.
void CheckMark(QPainter* p, const TRect& box, int shift, const QColor& c) {
    // A 9-pixel interior gives one-pixel units and an 18-pixel one gives two. Boxes under 9 pixels
    // still get a unit of 1, since 0 would draw nothing.
    int unit = std::max(1, std::min(box.Width(), box.Height()) / 9);
    int size = 7 * unit;
    int x0 = box.Left + (box.Width() - size) / 2 + shift;
    int y0 = box.Top + (box.Height() - size) / 2 + shift;
    // The top of each of the seven columns, in units. Every column is three units tall, so the
    // mark goes down for three columns and then climbs to the right.
    static const int top[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        p->fillRect(QRect(x0 + i * unit, y0 + top[i] * unit, unit, 3 * unit), c);
}

// The DrawEdge calls shrink r to the interior, so both the fill and the mark are laid out inside
// the border. The edge has to come first for that reason.
void CheckBox(TCanvas* dc, QPainter* p, const TRect& rect, unsigned state) {
    TRect r = CenteredSquare(rect);
    if (state & DFCS_MONO) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_MONO | BF_ADJUST);
    } else if (state & DFCS_FLAT) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    } else {
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    // A checked three-state box stands for the undecided state: it gets the button face behind it
    // and a gray mark, even when it is enabled.
    bool grayFace = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ||
                    ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
    p->fillRect(ToQRect(r), Sys(grayFace ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        bool gray = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE);
        CheckMark(p, r, 0, Sys(gray ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    }
}

void RadioButton(QPainter* p, const TRect& rect, unsigned state) {
    TRect r = CenteredSquare(rect);
    int s = r.Width();
    if (s < 4) return;
    // The half-pixel inset puts the thin outline on pixel centres. A 13-pixel square gives an
    // ellipse from 0.5 to 12.5, so the outline stays within the square.
    QRectF outer(r.Left + 0.5, r.Top + 0.5, s - 1, s - 1);
    QRectF inner = outer.adjusted(1, 1, -1, -1);
    auto arc = [&](const QRectF& e, int start, const QColor& c) {
        QPen pen(c);
        pen.setWidth(0);
        p->setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 45 and sweeping 180 covers the upper left half, and starting at 225 covers
        // the lower right one.
        p->drawArc(e, start * 16, 180 * 16);
    };
    p->setBrush(Qt::NoBrush);
    // The mask variant is a solid black disc over the full circle, with no border or dot, so the
    // remaining state bits do not affect it.
    if (state & DFCS_BUTTONRADIOMASK) {
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        p->drawEllipse(outer);
        return;
    }
    bool grayFace = state & (DFCS_INACTIVE | DFCS_PUSHED);
    p->setPen(Qt::NoPen);
    p->setBrush(Sys(grayFace ? COLOR_BTNFACE : COLOR_WINDOW));
    p->drawEllipse(inner);
    p->setBrush(Qt::NoBrush);
    if (state & (DFCS_FLAT | DFCS_MONO)) {
        QPen pen(Sys((state & DFCS_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
        pen.setWidth(0);
        p->setPen(pen);
        p->drawEllipse(outer);
    } else {
        arc(outer, 45, Sys(COLOR_BTNSHADOW));
        arc(outer, 225, Sys(COLOR_BTNHIGHLIGHT));
        arc(inner, 45, Sys(COLOR_3DDKSHADOW));
        arc(inner, 225, Sys(COLOR_3DLIGHT));
    }
    if (state & DFCS_CHECKED) {
        // The dot is a third of the control, about 4.3 pixels across for a 13-pixel one, and at
        // least 2 so that it stays visible on small ones.
        double d = std::max(2.0, s / 3.0);
        QPointF c = outer.center();
        p->setPen(Qt::NoPen);
        p->setBrush(Sys((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        p->drawEllipse(c, d / 2, d / 2);
    }
}

void CaptionGlyph(QPainter* p, const TRect& r, unsigned kind, int shift, const QColor& c) {
    int s = std::min(r.Width(), r.Height());
    int g = std::max(4, s - 6);  // glyph box: 8 x 8 on a 16 x 14 button
    int x = r.Left + (r.Width() - g) / 2 + shift, y = r.Top + (r.Height() - g) / 2 + shift;
    switch (kind) {
        case DFCS_CAPTIONCLOSE:
            for (int i = 0; i < g; ++i) {
                // Two-pixel runs thicken both diagonals. In an 8-pixel box the first row covers
                // columns 0 to 1 and 6 to 7, and the two strokes cross in the middle.
                p->fillRect(QRect(x + i, y + i, 2, 1), c);
                p->fillRect(QRect(x + g - 1 - i - 1, y + i, 2, 1), c);
            }
            break;
        case DFCS_CAPTIONMIN: p->fillRect(QRect(x + 1, y + g - 2, g - 3, 2), c); break;
        case DFCS_CAPTIONMAX:
            p->fillRect(QRect(x, y, g, 2), c);
            p->fillRect(QRect(x, y, 1, g), c);
            p->fillRect(QRect(x + g - 1, y, 1, g), c);
            p->fillRect(QRect(x, y + g - 1, g, 1), c);
            break;
        case DFCS_CAPTIONRESTORE: {
            // With an 8-pixel glyph each window is 5 pixels wide, and the two are 3 pixels apart
            // both ways.
            int b = std::max(3, g * 2 / 3);
            auto box = [&](int bx, int by) {
                p->fillRect(QRect(bx, by, b, 2), c);
                p->fillRect(QRect(bx, by, 1, b), c);
                p->fillRect(QRect(bx + b - 1, by, 1, b), c);
                p->fillRect(QRect(bx, by + b - 1, b, 1), c);
            };
            box(x + g - b, y);
            // Clears the part of the rear window that the front one hides. It has to run between
            // the two box calls, or the rear outline would show through.
            p->fillRect(QRect(x, y + g - b, b, b), Sys(COLOR_BTNFACE));
            box(x, y + g - b);
            break;
        }
        // Any kind without its own case draws the question mark. The font and pen set here stay on
        // the painter afterwards.
        default: {
            QFont f;
            f.setPixelSize(std::max(6, g + 2));
            f.setBold(true);
            p->setFont(f);
            p->setPen(c);
            p->drawText(QRect(x, y - 1, g, g + 2), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
    }
}

void MenuGlyph(QPainter* p, const TRect& r, unsigned kind) {
    // Menu glyphs are monochrome: black on white over the whole rectangle.
    p->fillRect(ToQRect(r), Qt::white);
    switch (kind) {
        case DFCS_MENUARROW: Arrow(p, r, 3, 0, Qt::black); break;
        case DFCS_MENUARROWRIGHT: Arrow(p, r, 2, 0, Qt::black); break;
        case DFCS_MENUCHECK: CheckMark(p, r, 0, Qt::black); break;
        case DFCS_MENUBULLET: {
            double d = std::max(2.0, std::min(r.Width(), r.Height()) / 3.0);
            QPointF c((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0);
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::black);
            p->drawEllipse(c, d / 2, d / 2);
            break;
        }
        default: break;
    }
}

}  // namespace

// The caller's rectangle changes only for a push button with DFCS_ADJUSTRECT. The drawing works on
// the copy r, while scroll and caption glyphs are centred in the untouched *rect. An unknown type
// draws nothing and returns false.
bool DrawFrameControl(TCanvas* dc, TRect* rect, unsigned type, unsigned state) {
    if (!dc || !rect) return false;
    QPainter* p = dc->Painter();
    if (!p) return false;
    CanvasAccess::Changing(dc);
    TRect r = *rect;
    bool ok = true;
    switch (type) {
        case DFC_BUTTON:
            if (state & DFCS_BUTTONPUSH) {
                PushButtonFace(dc, r, state);
                if (state & DFCS_ADJUSTRECT) *rect = r;
            } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
                p = dc->Painter();
                RadioButton(p, r, state);
            } else {
                CheckBox(dc, dc->Painter(), r, state);
            }
            break;
        case DFC_SCROLL: {
            // The low byte holds the kind of button. The flags for pushed, inactive, flat and the
            // like lie above it and must be masked off before comparing.
            unsigned kind = state & 0xFF;
            if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
                p->fillRect(ToQRect(r), Sys(COLOR_BTNFACE));
                int s = std::min(r.Width(), r.Height());
                // Diagonal ridges in steps of four pixels from the lower right corner: one
                // highlight line, two shadow lines, then a gap showing the face. In a 16-pixel
                // square they start at 3, 7, 11 and 15, the last cut to one line.
                for (int d = 3; d < s; d += 4) {
                    for (int k = 0; k < 3 && d + k < s; ++k) {
                        QColor c = k == 0 ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_BTNSHADOW);
                        QPen pen(c);
                        pen.setWidth(0);
                        p->setPen(pen);
                        p->drawLine(r.Right - 1 - (d + k), r.Bottom - 1, r.Right - 1, r.Bottom - 1 - (d + k));
                    }
                }
                break;
            }
            SmallButtonFace(dc, r, state);
            p = dc->Painter();
            int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2
                    : kind == DFCS_SCROLLRIGHT ? 3 : 1;  // down and the combo box arrow
            // A pushed button moves its glyph one pixel down and right. This adds to the highlight
            // offset, so a pushed inactive glyph is drawn at 2 and then at 1.
            int push = (state & DFCS_PUSHED) ? 1 : 0;
            Glyph(state, Sys(COLOR_BTNTEXT),
                  [&](int shift, const QColor& c) { Arrow(p, *rect, dir, shift + push, c); });
            break;
        }
        case DFC_CAPTION: {
            SmallButtonFace(dc, r, state);
            p = dc->Painter();
            int push = (state & DFCS_PUSHED) ? 1 : 0;
            // The caption glyphs are the low four bits; callers may set bits above them (a
            // menu bar's MDI buttons pass 0x10) that mean nothing to a caption button.
            Glyph(state, Sys(COLOR_BTNTEXT), [&](int shift, const QColor& c) {
                CaptionGlyph(p, *rect, state & 0x0F, shift + push, c);
            });
            break;
        }
        case DFC_MENU: MenuGlyph(p, r, state & 0xFF); break;
        default: ok = false; break;
    }
    CanvasAccess::Changed(dc);
    return ok;
}
