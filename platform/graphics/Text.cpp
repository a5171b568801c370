// Text on a canvas: DrawText with its flags, ExtTextOut and measuring.
#include <algorithm>
#include <cmath>

#include "platform/graphics/GdiInternal.h"

namespace gdi {

namespace {
// Lays out and paints text for the DrawText and ExtTextOut families, and reports text sizes and
// font metrics. The DrawText pair trims its input and hands it to DrawTextQ, which splits it into
// lines, resolves '&' marks, expands tabs, wraps and shortens, then either measures or paints. The
// order matters, because the underline index kept with a line refers to its current text and is
// adjusted by the later steps. Both families paint through gdi::TextLine, where y is the top of
// the line, not the baseline.
void TextLineAt(TCanvas* c, QPainter* p, int x, int y, const QString& s, int underlineAt);
}

void TextLine(TCanvas* c, QPainter* p, int x, int y, const QString& s, int underlineAt) {
    if (!Scaled(c)) {
        TextLineAt(c, p, x, y, s, underlineAt);
        return;
    }
    // The glyphs go down the page from the mapped point at the mapping's size, never
    // through its y flip (which would mirror them).
    QTransform t = LogicalToDevice(c);
    QPointF a = t.map(QPointF(x, y));
    p->save();
    // Only the magnitudes of the scale are kept, so a vertical factor of -0.5 becomes 0.5 and the
    // glyphs stay upright. The mapped point becomes the origin, which is why the text is then
    // drawn at 0, 0. The base transform has to be multiplied in because setWorldTransform replaces
    // the painter's current one.
    p->setWorldTransform(QTransform(std::abs(t.m11()), 0, 0, std::abs(t.m22()), a.x(), a.y()) *
                         CanvasAccess::BaseTransform(c));
    TextLineAt(c, p, 0, 0, s, underlineAt);
    p->restore();
}

namespace {

void TextLineAt(TCanvas* c, QPainter* p, int x, int y, const QString& s, int underlineAt) {
    const QFont& f = CanvasAccess::Font(c);
    const QFontMetrics& fm = CanvasAccess::Metrics(c);
    const auto& st = c->DCState();
    int w = fm.horizontalAdvance(s);
    if (st.BkMode == OPAQUE && w > 0) p->fillRect(QRect(x, y, w, fm.height()), Rgb(st.BkColor));
    if (s.isEmpty()) return;
    p->setFont(f);
    p->setPen(Rgb(st.TextColor));
    // Orientation is in tenths of a degree counterclockwise, while Qt turns clockwise for positive
    // angles: 900 becomes rotate(-90). Moving the origin first makes x, y the pivot.
    if (const int tenths = c->Font()->Orientation()) {
        p->save();
        p->translate(x, y);
        p->rotate(-tenths / 10.0);
        p->drawText(QPoint(0, fm.ascent()), s);
        p->restore();
        return;
    }
    // Qt places text by its baseline, so the ascent is added to the top.
    p->drawText(QPoint(x, y + fm.ascent()), s);
    if (underlineAt >= 0 && underlineAt < s.size()) {
        // The mark sits under one character: its start is the advance of the text before it, its
        // length that character's own advance.
        int ux = x + fm.horizontalAdvance(s.left(underlineAt));
        int uw = fm.horizontalAdvance(s.mid(underlineAt, 1));
        int uy = y + fm.ascent() + 1;
        p->fillRect(QRect(ux, uy, uw, std::max(1, int(fm.lineWidth()))), Rgb(st.TextColor));
    }
}

}  // namespace

}  // namespace gdi

namespace {

struct Line {
    QString text;
    int underline = -1;  // index of the '&'-marked character in text
};

// Characters after which (or before which) a line may break without a space: Hangul,
// CJK ideographs and full-width forms, as Windows breaks Far East text.
bool IsWideBreakChar(QChar c) {
    ushort u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xD7AF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Removes '&' prefixes; returns the index of the last marked character or -1.
int StripPrefix(QString& s, bool hide) {
    // "&File" becomes "File" with mark 0, and "A&&B" becomes "A&B" without a mark. A lone '&' at
    // the end is dropped. With hide set the prefixes still go, but the result stays -1. The mark
    // is counted in the stripped text, hence out.size() and not i.
    QString out;
    int mark = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else if (i + 1 < s.size()) {
                if (!hide) mark = int(out.size());
            }
            continue;
        }
        out += s[i];
    }
    s = out;
    return mark;
}

// Replaces each tab by enough spaces to reach the next stop, one every 8 average character widths.
// With characters and spaces 6 pixels wide the stops are 48 apart: after "ab" (12 pixels) the gap
// is 36, giving 6 spaces.
void ExpandTabs(Line& line, const QFontMetrics& fm) {
    int tab = std::max(1, 8 * fm.averageCharWidth());
    int space = std::max(1, fm.horizontalAdvance(u' '));
    QString out;
    int shift = 0, mark = line.underline;
    for (int i = 0; i < line.text.size(); ++i) {
        if (line.text[i] != u'\t') {
            out += line.text[i];
            continue;
        }
        int cur = fm.horizontalAdvance(out);
        // Text ending exactly on a stop moves to the following one, so a tab always takes some
        // room.
        int next = (cur / tab + 1) * tab;
        int n = std::max(1, (next - cur + space - 1) / space);
        out += QString(n, u' ');
        // One tab became n spaces, so a mark behind it moves n - 1 places. The comparison uses the
        // old index, as i still counts in the old text.
        if (line.underline > i) shift += n - 1;
    }
    line.text = out;
    if (mark >= 0) line.underline = mark + shift;
}

// Greedy word wrap to width; breaks at spaces and around wide characters. A word wider than
// the line stays whole unless breakWords (DT_EDITCONTROL) is set.
std::vector<Line> Wrap(const Line& in, int width, const QFontMetrics& fm, bool breakWords) {
    // At 6 pixels a character and width 45, "aaa bbb ccc" fits up to "aaa bbb" (42 pixels), with
    // the last break at index 8. The whole text needs 66, so the first line ends there and the
    // second is "ccc".
    std::vector<Line> out;
    const QString& s = in.text;
    int start = 0;
    const int n = int(s.size());
    while (start < n) {
        int lastBreak = -1;  // end index (exclusive) of the longest fitting prefix at a break
        int i = start;
        int end = n;
        for (; i < n; ++i) {
            // A break opportunity before i.
            bool canBreak = i > start && (s[i] == u' ' || s[i - 1] == u' ' ||
                                          IsWideBreakChar(s[i]) || IsWideBreakChar(s[i - 1]));
            if (canBreak) {
                // Trailing spaces don't count towards the width, since they are cut from the
                // finished line as well.
                QString piece = s.mid(start, i - start);
                while (piece.endsWith(u' ')) piece.chop(1);
                if (fm.horizontalAdvance(piece) <= width) lastBreak = i;
                else break;
            }
        }
        // The loop tests text only at break points, so the piece after the last one is still
        // unmeasured here. If the whole rest doesn't fit, the line ends at the last break, or at
        // -1 when there was none.
        if (i == n) {
            QString piece = s.mid(start);
            QString trimmed = piece;
            while (trimmed.endsWith(u' ')) trimmed.chop(1);
            end = fm.horizontalAdvance(trimmed) <= width ? n : lastBreak;
        } else {
            end = lastBreak;
        }
        if (end <= start) {
            // The first word alone is too wide.
            if (breakWords) {
                // At least one character is taken even if it is wider than the line; otherwise
                // start would not advance and the outer loop would never end.
                end = start + 1;
                while (end < n && fm.horizontalAdvance(s.mid(start, end + 1 - start)) <= width) ++end;
            } else {
                end = start + 1;
                while (end < n && !(s[end] == u' ' || IsWideBreakChar(s[end]) ||
                                    IsWideBreakChar(s[end - 1])))
                    ++end;
            }
        }
        Line l;
        l.text = s.mid(start, end - start);
        while (l.text.endsWith(u' ')) l.text.chop(1);
        // The mark goes to the one line that contains it, counted from that line's start.
        if (in.underline >= start && in.underline < end) l.underline = in.underline - start;
        out.push_back(l);
        start = end;
        while (start < n && s[start] == u' ') ++start;  // the space at a break goes away
    }
    // An empty paragraph still yields one line, so blank lines keep their height.
    if (out.empty()) out.push_back(Line{});
    return out;
}

// Drops characters from the end until the rest and the dots fit. If not even the dots fit, they
// are returned alone, wider than width.
QString Ellipsize(const QString& s, int width, const QFontMetrics& fm) {
    if (fm.horizontalAdvance(s) <= width) return s;
    const QString dots = QStringLiteral("...");
    QString cut = s;
    while (!cut.isEmpty() && fm.horizontalAdvance(cut + dots) > width) cut.chop(1);
    return cut + dots;
}

// Returns the text height, negative when y runs upwards. For a single line placed by DT_VCENTER or
// DT_BOTTOM it returns the distance from the rectangle's top to the bottom of the text.
int DrawTextQ(TCanvas* dc, QString text, TRect* rect, unsigned fmt) {
    if (!dc || !rect) return 0;
    const QFontMetrics& fm = CanvasAccess::Metrics(dc);
    int lineH = fm.height() + ((fmt & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    bool single = fmt & DT_SINGLELINE;

    std::vector<Line> raw;
    if (single) {
        text.remove(u'\r');
        text.remove(u'\n');
        raw.push_back({text, -1});
    } else {
        QString t = text;
        // The pair is replaced first, or "\r\n" would count as two line ends and leave an empty
        // line between.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        for (const QString& part : t.split(u'\n')) raw.push_back({part, -1});
    }
    if (!(fmt & DT_NOPREFIX))
        for (auto& l : raw) l.underline = StripPrefix(l.text, fmt & DT_HIDEPREFIX);
    if (fmt & DT_EXPANDTABS)
        for (auto& l : raw) ExpandTabs(l, fm);

    std::vector<Line> lines;
    int width = rect->Width();
    if ((fmt & DT_WORDBREAK) && !single) {
        for (const auto& l : raw) {
            auto w = Wrap(l, std::max(width, 1), fm, fmt & DT_EDITCONTROL);
            lines.insert(lines.end(), w.begin(), w.end());
        }
    } else {
        lines = std::move(raw);
    }
    bool ellipsis = fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    // Any of the three flags shortens at the end of the line. Measuring skips this, so DT_CALCRECT
    // reports the full width.
    if (ellipsis && !(fmt & DT_CALCRECT))
        for (auto& l : lines) {
            QString e = Ellipsize(l.text, width, fm);
            if (e != l.text) {
                // The text before the dots is e.size() - 3 long; a mark at or beyond that has lost
                // its character.
                if (l.underline >= int(e.size()) - 3) l.underline = -1;
                l.text = e;
            }
        }

    // With y up (a metric mode) lines go towards smaller y and heights come back negative.
    const int dir = gdi::Scaled(dc) && gdi::LogicalToDevice(dc).m22() < 0 ? -1 : 1;
    int total = lineH * int(lines.size());
    // Measuring moves only Right and Bottom and needs no painter. Two lines of 16 with y up put
    // Bottom 32 below Top in value and return -32.
    if (fmt & DT_CALCRECT) {
        int maxW = 0;
        for (const auto& l : lines) maxW = std::max(maxW, fm.horizontalAdvance(l.text));
        rect->Right = rect->Left + maxW;
        rect->Bottom = rect->Top + dir * total;
        return dir * total;
    }

    int y = rect->Top;
    // In a rectangle from 0 to 30 with a line of 16, y is (30 - 16) / 2 = 7 and the result is 7 +
    // 16 = 23.
    if (single && (fmt & DT_VCENTER)) y = (rect->Top + rect->Bottom - dir * lineH) / 2;
    else if (single && (fmt & DT_BOTTOM)) y = rect->Bottom - dir * lineH;
    int result = (single && (fmt & (DT_VCENTER | DT_BOTTOM))) ? (y - rect->Top) + dir * lineH
                                                              : dir * total;

    QPainter* p = dc->Painter();
    if (!p) return result;
    CanvasAccess::Changing(dc);
    if (!(fmt & DT_NOCLIP)) {
        // With y up, Bottom is the smaller value, so the rectangle is rebuilt from Bottom to Top.
        // The -1 is there because QRect's corner points are inclusive.
        QRect clip = ToQRect(*rect);
        if (dir < 0)
            clip = QRect(QPoint(rect->Left, rect->Bottom), QPoint(rect->Right - 1, rect->Top - 1));
        // Intersecting with no clip at all leaves nothing visible on a recorded page (the
        // print preview's); with none, the rectangle is the clip.
        p->setClipRect(clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    for (const auto& l : lines) {
        int w = fm.horizontalAdvance(l.text);
        int x = rect->Left;
        if (fmt & DT_CENTER) x = (rect->Left + rect->Right - w) / 2;
        else if (fmt & DT_RIGHT) x = rect->Right - w;
        gdi::TextLine(dc, p, x, y, l.text, l.underline);
        y += dir * lineH;
    }
    CanvasAccess::Changed(dc);
    return result;
}

}  // namespace

// count is in bytes, and a negative one takes the whole string. Either way the text ends at the
// first zero character.
int DrawText(TCanvas* dc, const AnsiString& text, int count, TRect* rect, unsigned format) {
    AnsiString s = text;
    if (count >= 0 && std::size_t(count) < s.size()) s = cp949::CutToWidth(s, std::size_t(count));
    auto z = s.find('\0');
    if (z != AnsiString::npos) s.resize(z);
    return DrawTextQ(dc, ToQString(s), rect, format);
}

// Here count is in UTF-16 units.
int DrawTextW(TCanvas* dc, const WideString& text, int count, TRect* rect, unsigned format) {
    WideString s = text;
    if (count >= 0 && std::size_t(count) < s.size()) s.resize(std::size_t(count));
    auto z = s.find(u'\0');
    if (z != WideString::npos) s.resize(z);
    return DrawTextQ(dc, ToQString(s), rect, format);
}

namespace {

// The rectangle serves only for filling and clipping; the text starts at x, y wherever the
// rectangle lies. The fill comes before the text so as not to cover it.
bool ExtTextOutQ(TCanvas* dc, int x, int y, unsigned options, const TRect* rect, const QString& s) {
    if (!dc) return false;
    QPainter* p = dc->Painter();
    if (!p) return false;
    CanvasAccess::Changing(dc);
    QRect r;
    if (rect) {
        // A metric mode's rectangle has its top above its bottom: take it either way up.
        r = QRect(QPoint(std::min(rect->Left, rect->Right), std::min(rect->Top, rect->Bottom)),
                  QPoint(std::max(rect->Left, rect->Right) - 1,
                         std::max(rect->Top, rect->Bottom) - 1));
        // Without a mapping the rectangle is taken as given, so an inverted one counts as empty
        // and isn't filled.
        if (!gdi::Scaled(dc)) r = ToQRect(*rect);
    }
    if (rect && (options & ETO_OPAQUE) && !r.isEmpty())
        p->fillRect(r, gdi::Rgb(dc->DCState().BkColor));
    if (rect && (options & ETO_CLIPPED)) p->setClipRect(r, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    gdi::TextLine(dc, p, x, y, s);
    CanvasAccess::Changed(dc);
    return true;
}

}  // namespace

bool ExtTextOut(TCanvas* dc, int x, int y, unsigned options, const TRect* rect,
                const AnsiString& text) {
    return ExtTextOutQ(dc, x, y, options, rect, ToQString(text));
}

bool ExtTextOutW(TCanvas* dc, int x, int y, unsigned options, const TRect* rect,
                 const WideString& text) {
    return ExtTextOutQ(dc, x, y, options, rect, ToQString(text));
}

// Without a rectangle or options, a background appears only behind the text itself, when the
// background mode is OPAQUE.
bool TextOut(TCanvas* dc, int x, int y, const AnsiString& text) {
    return ExtTextOutQ(dc, x, y, 0, nullptr, ToQString(text));
}

bool GetTextExtentPoint32(TCanvas* dc, const AnsiString& text, TSize* size) {
    if (!dc || !size) return false;
    *size = dc->TextExtent(text);
    return true;
}

bool GetTextExtentPoint32W(TCanvas* dc, const WideString& text, TSize* size) {
    if (!dc || !size) return false;
    *size = dc->TextExtentW(text);
    return true;
}

bool GetTextMetrics(TCanvas* dc, TTextMetric* tm) {
    if (!dc || !tm) return false;
    const QFont& f = CanvasAccess::Font(dc);
    const QFontMetrics& fm = CanvasAccess::Metrics(dc);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the line height beyond the pixel size: a height of 16 at 13 pixels gives 3.
    tm->tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    return true;
}
