/*
 * Lays out, paints and hit-tests text with a small set of HTML-like tags, and offers helpers for
 * its colours, numbers, control tags and plain text. RenderMiniHtml gives the text to an Engine,
 * which normalises it with PrepareMiniHtml and takes it line by line: a measuring pass cuts and
 * sizes the line, then, unless only sizes are wanted, a second pass over the same markup paints it
 * or tests the point. Tags act on the canvas's own font and brush, so both passes must start from
 * the same saved font and Flow. The result record carries sizes, plain text and what lies under
 * the point.
 */
#include "controls/HtmlRender.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/PictureContainer.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/ShellIcons.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Sizes written in the markup (indents, pictures' and controls' widths) are held within what
// a screen shows, so that the edges' sums stay within int.
constexpr int MaxMarkupSize = 32767;
int MarkupSize(int v) { return std::clamp(v, -MaxMarkupSize, MaxMarkupSize); }

// (x, y) and the size times Scale, rounded.
TRect ScaledRect(int x, int y, int w, int h, double Scale) {
    // Only the size is scaled, the corner stays where it is: a width of 15 at Scale 2.5 is 37.5,
    // which lround takes to 38.
    return Rect(x, y, x + int(std::lround(w * Scale)), y + int(std::lround(h * Scale)));
}

// ---- Text helpers --------------------------------------------------------------------------
std::size_t FindNoCase(const AnsiString& upperHay, const char* upperNeedle, std::size_t from = 0) {
    return upperHay.find(upperNeedle, from);
}

// Replaces the first occurrence of what (upper case) found without regard to case.
bool ReplaceFirstNoCase(AnsiString& s, const char* what, const AnsiString& with) {
    // The position found in the upper-cased copy is used on s itself, which holds only while
    // upper-casing keeps every character's byte length.
    const std::size_t p = cp949::Upper(s).find(what);
    if (p == AnsiString::npos) return false;
    s.replace(p, std::strlen(what), with);
    return true;
}

// The search goes on after the inserted text, so one call never replaces its own output:
// "&amp;amp;" becomes "&amp;", not "&". What must not be empty, or the loop would not end.
void ReplaceAll(AnsiString& s, const char* what, const char* with) {
    const std::size_t n = std::strlen(what), m = std::strlen(with);
    for (std::size_t p = s.find(what); p != AnsiString::npos; p = s.find(what, p + m))
        s.replace(p, n, with);
}

// The text between the first double quote after key and the next one; empty without a key
// or a quote. Positions are those of the upper-cased tag, so the value may be taken from
// the tag as written.
AnsiString QuotedAfter(const AnsiString& upper, const AnsiString& written, const char* key) {
    // The key matches anywhere, also inside a longer word, so callers pick keys that cannot be
    // confused: Font asks for " COLOR" with its blank, since "COLOR" alone would also be found in
    // BGCOLOR.
    const std::size_t k = upper.find(key);
    if (k == AnsiString::npos) return {};
    const std::size_t q1 = upper.find('"', k + std::strlen(key));
    if (q1 == AnsiString::npos) return {};
    const std::size_t q2 = upper.find('"', q1 + 1);
    // A value whose closing quote is missing runs to the end of the tag.
    const std::size_t end = q2 == AnsiString::npos ? written.size() : q2;
    return written.substr(q1 + 1, end - q1 - 1);
}

// Takes upper-case digits: '7' is 55 - 48 = 7 and 'C' is 67 - 55 = 12. The tag methods meet this
// by passing values cut from the upper-cased tag.
int HexNibble(char c) {
    const int code = static_cast<unsigned char>(c);
    return code <= 64 ? code - 48 : code - 55;
}

// TColor keeps red in the low byte, so the pairs are put together in reverse: "#FF8000" gives
// 0xFF, 0x80 and 0x00, hence 0x0080FF. A pair cut short counts as 0, so "#FF" is plain red.
TColor HexColor(const AnsiString& v) {
    auto pair = [&](std::size_t i) {
        if (i + 1 >= v.size()) return 0;
        return (HexNibble(v[i]) * 16 + HexNibble(v[i + 1])) & 0xFF;
    };
    // Positions 2-3, 4-5, 6-7 counted from 1: "#" is position 1.
    return TColor(pair(1) | (pair(3) << 8) | (pair(5) << 16));
}

// Font sizes 1-5 of the markup; other numbers are points.
int MarkupFontSize(int v) {
    // 3 takes sizes[2], 12 points, while 20 stays 20.
    static const int sizes[] = {8, 10, 12, 14, 16};
    return v >= 1 && v <= 5 ? sizes[v - 1] : v;
}

// DT_BOTTOM works only together with DT_SINGLELINE. It makes runs of different font heights stand
// on a common bottom edge.
constexpr unsigned kTextFlags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;

// ---- The engine ----------------------------------------------------------------------------
// Style and counters that run on from line to line. Every pass of a line starts from the
// state the line began with, so the measuring pass does not count anchors or pictures twice.
struct Flow {
    // anchors
    int anchorCount = 0;
    // Stays set over line breaks until the closing tag, so the later lines of a long anchor can be
    // hit as well.
    bool inAnchor = false;
    AnsiString href;
    // Set by TextRun in a measuring pass when the point is in the open anchor. CloseAnchor then
    // reports the rectangle and clears it.
    bool anchorHit = false;
    // The corner where the anchor opened. It serves for the reported rectangle only if the anchor
    // closes on the same line.
    int anchorLeft = 0;
    int anchorTop = 0;
    bool anchorThisLine = false;
    bool hovered = false;  // the open anchor takes the hover look
    // focus rectangle of the anchor numbered FocusIndex
    bool focusOpen = false;
    // Opening the anchor sets only the left and top; the right and bottom are filled in when the
    // anchor closes or its line ends.
    TRect focus;
    // lists, pictures
    int listLevel = 0;
    // Numbers the pictures from 1, so that a picture found under the point in one pass is known
    // again in the next.
    int pictureCount = 0;
    // styles
    bool hidden = false;
    bool shadow = false;
    // Set in the drawing pass alone, because the zigzag takes no room and measuring need not know
    // of it.
    bool error = false;
    // While set, each new line drawn is first filled with the current brush, so the paragraph's
    // colour goes on behind its later lines.
    bool paraColor = false;
    int unrotated = 0;  // the font's orientation before R
    int align = 0;  // 0 left, 1 right, 2 centre
    // Added to the line's left edge after alignment, in Run.
    int indent = 0;
    // colours put back by closing tags (clNone: the brush was clear)
    TColor hoverBrush = clNone;
    TColor hoverFont = clNone;
    TColor fontBrush = clNone;
    TColor hiFont = clNone;
    TColor hiBrush = clNone;
    TColor paraBrush = clNone;
};

// What one line holds: its size, found by the measuring pass, and the markup it consumed.
struct LineGeom {
    // Without the space the line's text ends with.
    int width = 0;
    // Starts as the height of "gh" in the font the line begins with and only grows, so a line
    // without text still has a height.
    int height = 0;
    // Extra room below and above the normal text for SUB and SUP, a quarter of the run's height: a
    // run 16 high asks for 4.
    int sub = 0;
    int sup = 0;
    // How far text is lifted from the line's bottom to stand at the top or middle of a taller
    // picture.
    int textOffset = 0;
};

// One object serves one Run: the flow state, dropRest_ and pictureAtPoint_ are set at construction
// and not reset by Run. P and R are held by reference and must outlive the engine.
class Engine {
public:
    Engine(TCanvas* c, const THtmlDrawParams& p, THtmlDrawResult& r, const TRect& rect)
        : c_(c), P(p), R(r), rect_(rect) {
        // Outside a panel an ampersand is ordinary text. In a panel DrawText reads it as a prefix,
        // which is why PrepareMiniHtml doubles it there. The ellipsis applies only when lines are
        // not wrapped.
        flags_ = kTextFlags | (p.Panel ? 0u : unsigned(DT_NOPREFIX)) |
                 (p.WrapWords ? 0u : unsigned(DT_END_ELLIPSIS));
    }

    bool Run(const AnsiString& text);

private:
    // Layout decides where the line ends and how big it is. Draw and HitTest repeat the cut line
    // at its final place, one painting, the other only comparing the point.
    enum class Mode { Layout, Draw, HitTest };

    // The letters have a part above and a part below the base line, so this is a full text height.
    // It follows the current font and so changes as tags are met.
    int GhHeight() { return c_->TextHeight("gh"); }
    // Reports a clear brush as clNone, and SetBrushColor turns clNone back into a clear brush. A
    // colour saved by an opening tag can thus be put back without a separate flag.
    TColor BrushColor() {
        return c_->Brush()->Style() == bsClear ? clNone : c_->Brush()->Color();
    }
    void SetBrushColor(TColor v) {
        if (v == clNone) c_->Brush()->SetStyle(bsClear);
        else c_->Brush()->SetColor(v);
    }
    bool Drawing() const { return mode_ == Mode::Draw; }
    // Covers Layout and HitTest, so text is compared with the point in both.
    bool Measuring() const { return mode_ != Mode::Draw; }
    bool PointInX(int from, int to) const {
        const int x = P.PointX - line_.Left;
        return x > from && x < to;
    }

    AnsiString Line(AnsiString& text, const TRect& lineRect, Mode mode, LineGeom& g);
    void TextRun(AnsiString run, LineGeom& g);
    void Tag(AnsiString& text, LineGeom& g);
    void OpenAnchor(const AnsiString& upper, const AnsiString& written);
    void CloseAnchor(LineGeom& g);
    void Font(const AnsiString& upper);
    void CloseFont();
    void Body(const AnsiString& upper, const AnsiString& written);
    void Paragraph(const AnsiString& upper, LineGeom& g);
    void ListItem();
    void Picture(const AnsiString& upper, const AnsiString& written, LineGeom& g);
    void Control(const AnsiString& tag, LineGeom& g);
    bool PlaceItem(int w, int h, LineGeom& g);
    void ErrorZigzag(int left, int right, int bottom);

    TCanvas* c_;
    const THtmlDrawParams& P;
    THtmlDrawResult& R;
    TRect rect_;
    unsigned flags_;
    // The font as the caller set it. Closing FONT and A go back to this one and not to an
    // enclosing tag's, so these settings do not nest.
    TFont base_;
    // The caller's brush colour, clNone for a clear brush. It also hides blinking text, by giving
    // the text the colour behind it.
    TColor background_ = clWhite;
    Flow f_;
    // the pass in progress
    Mode mode_ = Mode::Layout;
    TRect line_;          // the line's rectangle
    int pen_ = 0;         // drawing position
    int lineWidth_ = 0;   // distance from line_.Left to the pen
    int spaceWidth_ = 0;  // width of the space the line's text ends with
    bool ended_ = false;  // BR, HR, UL, closing LI and P
    bool full_ = false;   // an item waits for the next line
    bool liSeen_ = false;
    bool subOn_ = false;  // SUB and SUP end with their line
    bool supOn_ = false;
    // Counts text runs and placed pictures or controls. While it is 0, whatever comes next is
    // accepted even if too wide.
    int runsInLine_ = 0;
    bool endsInSpace_ = true;  // the line's text so far ends with a space (or is empty)
    bool runHit_ = false;      // an anchor run lies under the point (measuring passes)
    bool hotSpot_ = false;     // a picture in an anchor or a control lies under the point
    // Kept from one pass to the next: the measuring pass can note the number, and the pass after
    // it then takes the ALT source for that picture.
    int pictureAtPoint_ = -1;
    int itemW_ = 0, itemH_ = 0;  // the last picture's or control's size
    AnsiString cut_;             // set when a run ends the text with an ellipsis
    // Ends the whole text, not just the line; Run empties the rest when it sees it.
    bool dropRest_ = false;
};

// Each turn of the loop takes one line off the text. Line is called first to measure and cut, then
// again on the markup it returned, with the font and f_ put back in between because the first call
// has already carried out the tags. The loop ends because a line always takes at least its first
// run, item or tag, however narrow the rectangle.
bool Engine::Run(const AnsiString& source) {
    // Font and brush colour are noted before the brush is cleared below; the last lines of Run put
    // them back.
    base_.Assign(c_->Font());
    background_ = BrushColor();
    c_->Brush()->SetStyle(bsClear);
    R.ControlRect = TRect();
    R.ControlValue.clear();
    R.ControlType.clear();
    // In a hit test ControlID is also an input: Control looks for the tag with that ID and reports
    // its rectangle, so it must not be emptied here.
    if (!P.HitTestOnly) R.ControlID.clear();
    R.PlainText.clear();
    R.FocusedReference.clear();
    R.AnchorTitle.clear();
    R.MeasuredWidth = R.MeasuredHeight = R.AnchorCount = 0;
    R.AnchorIndexAtPoint = -1;
    SetBkMode(c_, TRANSPARENT);

    AnsiString text = PrepareMiniHtml(source, P.Panel);
    TRect lineRect = rect_;
    lineRect.Left += 1;
    bool result = false;
    TFont lineFont;
    while (!text.empty()) {
        // Taken for each line anew, since tags of earlier lines may have left another font, and
        // the second pass must measure the same widths as the first.
        lineFont.Assign(c_->Font());
        const Flow start = f_;
        const int gh = GhHeight();
        LineGeom g;
        g.height = gh;
        const AnsiString markup = Line(text, lineRect, Mode::Layout, g);
        g.height += P.LineSpacing;
        TRect draw = lineRect;
        // A line moves right only if that really is to the right, so one wider than the rectangle
        // keeps its beginning visible. With Left 1, Right 200 and a width of 50 it starts at 150.
        if (f_.align == 1 && lineRect.Right - g.width > draw.Left) draw.Left = lineRect.Right - g.width;
        // With Left 1, Right 200 and a width of 50 this adds (199 - 50) / 2 = 74 and starts the
        // line at 75.
        if (f_.align == 2 && lineRect.Width() - g.width > 0)
            draw.Left = lineRect.Left + (lineRect.Width() - g.width) / 2;
        draw.Left += f_.indent;
        draw.Bottom = draw.Top + g.height + g.sub + g.sup;
        if (!P.MeasureOnly) {
            const Flow measured = f_;
            f_ = start;
            c_->Font()->Assign(&lineFont);
            // Line eats the text it is given, so it gets a copy.
            AnsiString again = markup;
            LineGeom dg = g;
            Line(again, draw, P.HitTestOnly ? Mode::HitTest : Mode::Draw, dg);
            // runHit_ tells only that the point is within a run from left to right. The height is
            // judged here, against one text height above the text's bottom: with bottom 40 and gh
            // 14, y from 27 to 39 counts. Pictures and controls have checked both directions
            // themselves.
            const int bottom = draw.Bottom - g.textOffset;
            if ((runHit_ && P.PointY > bottom - gh && P.PointY < bottom) || hotSpot_) result = true;
            // Paragraph settings come from the measuring pass, which saw the same tags.
            f_.align = measured.align;
            f_.indent = measured.indent;
        }
        const int advance = g.height + g.sub + g.sup;
        lineRect.Top += advance;
        R.MeasuredHeight += advance;
        if (dropRest_) text.clear();
        // Painting and hit tests stop when the next line would not fit, so MeasuredHeight then
        // covers only the lines handled. MeasureOnly goes on to the end and gives the full height.
        if (!P.MeasureOnly && lineRect.Top + gh > rect_.Bottom) text.clear();
    }
    R.AnchorCount = f_.anchorCount;
    // A text that yields no line still reports the height of one, so callers do not get a zero
    // size.
    if (R.MeasuredHeight == 0) R.MeasuredHeight = GhHeight();
    SetBrushColor(background_);
    c_->Font()->Assign(&base_);
    return P.MeasureOnly ? false : result;
}

// Takes one line off the front of text and returns exactly the markup it took. Only Layout breaks
// a line for lack of room; the other modes receive markup already cut and rely on the sizes left
// in g.
AnsiString Engine::Line(AnsiString& text, const TRect& lineRect, Mode mode, LineGeom& g) {
    mode_ = mode;
    line_ = lineRect;
    pen_ = line_.Left;
    lineWidth_ = 0;
    spaceWidth_ = 0;
    ended_ = full_ = liSeen_ = subOn_ = supOn_ = false;
    runsInLine_ = 0;
    endsInSpace_ = true;
    runHit_ = hotSpot_ = false;
    // Later passes need these figures from the start, for text before a picture or a SUP is
    // already drawn with them.
    if (mode == Mode::Layout) g.sub = g.sup = g.textOffset = 0;
    // The paragraph was opened on an earlier line. The band must go down before the text, or it
    // would cover it.
    if (Drawing() && f_.paraColor) {
        c_->Pen()->SetColor(c_->Brush()->Color());
        c_->FillRect(Rect(rect_.Left, line_.Top, rect_.Right, line_.Top + g.height));
    }
    // The focused anchor goes on from the line above, so its rectangle starts afresh at this
    // line's left edge.
    if (Drawing() && f_.focusOpen) f_.focus = Rect(line_.Left + 1, line_.Top, 0, 0);
    AnsiString markup;
    while (!text.empty() && !ended_ && !full_) {
        // A text run: up to the next tag, or with wrapping up to and including a space.
        std::size_t lt = text.find('<');
        std::size_t end = lt == AnsiString::npos ? text.size() : lt;
        if (P.WrapWords) {
            // Each word carries the space after it: "one two" gives the runs "one " and "two". The
            // line can therefore end between any two runs.
            const std::size_t sp = text.find(' ');
            if (sp != AnsiString::npos && sp < end) end = sp + 1;
        }
        if (end > 0) {
            const AnsiString raw = text.substr(0, end);
            AnsiString run = raw;
            // Decoded only now, after the text was split at '<' and at spaces. An earlier step
            // would make "&lt;" look like a tag and let a line break at "&nbsp;". The raw form
            // goes into the markup so that the second pass splits it the same way.
            ReplaceAll(run, "&nbsp;", " ");
            ReplaceAll(run, "&lt;", "<");
            ReplaceAll(run, "&gt;", ">");
            const int before = lineWidth_;
            const bool startOfLine = runsInLine_++ == 0;
            TextRun(run, g);
            if (mode == Mode::Layout) {
                // A run that does not fit moves to the next line, unless it starts the line
                // or continues a word that tags have cut.
                const bool fits = lineWidth_ < line_.Width() || startOfLine || !endsInSpace_;
                // Nothing of the run has been added to the markup or taken from text, so the next
                // line begins with it.
                if (!fits && P.WrapWords) {
                    lineWidth_ = before;
                    ended_ = true;
                    break;
                }
                // Hidden text takes no room and so leaves the question of whether a word is still
                // open as it was.
                if (!f_.hidden) endsInSpace_ = run.back() == ' ';
                R.PlainText += run;
                // Unwrapped, a line too long ends the text with an ellipsis.
                if (!P.WrapWords && lineWidth_ > line_.Width()) dropRest_ = true;
            }
            // Remembered so that the width taken off after the loop leaves only visible text;
            // otherwise right-aligned and centred lines would stand off by a space.
            if (!f_.hidden) spaceWidth_ = !run.empty() && run.back() == ' ' ? c_->TextWidth(" ") : 0;
            markup += raw;
            text.erase(0, end);
            if (dropRest_) {
                text.clear();
                break;
            }
        }
        // The run ended at a space or at the end of the text, so there is no tag to carry out yet.
        if (text.empty() || text[0] != '<') continue;
        // Tag reads the two characters after '<', so a shorter rest is dropped.
        if (text.size() <= 2) {
            text.clear();
            break;
        }
        const AnsiString before = text;
        Tag(text, g);
        // The tag did not fit and stays in text untouched; the next line carries it out again as
        // its first item.
        if (full_) break;
        // The tag, up to and including its '>' (or the rest of a text without one).
        const std::size_t gt = text.find('>');
        const std::size_t n = gt == AnsiString::npos ? text.size() : gt + 1;
        markup += text.substr(0, n);
        text.erase(0, n);
    }
    lineWidth_ -= spaceWidth_;
    if (mode == Mode::Layout) {
        g.width = lineWidth_;
        R.MeasuredWidth = std::max(R.MeasuredWidth, lineWidth_);
    }
    // The focused anchor is still open at the line's end, so the part on this line gets its own
    // rectangle.
    if (f_.focusOpen && Drawing()) {
        TRect fr = f_.focus;
        fr.Right = pen_;
        fr.Bottom = line_.Bottom;
        InflateRect(fr, 1, 0);
        c_->DrawFocusRect(fr);
    }
    return markup;
}

// Measures the run with DT_CALCRECT, compares it with the point or paints it, and moves pen_ and
// lineWidth_ on by its width. Both kinds of pass advance alike, which keeps painted and measured
// places together.
void Engine::TextRun(AnsiString run, LineGeom& g) {
    if (run.empty()) return;
    const int h = c_->TextHeight(run);
    if (mode_ == Mode::Layout) {
        // Done before the test for hidden text, so a hidden run can still make the line taller
        // though it adds no width.
        g.height = std::max(g.height, h);
        if (subOn_) g.sub = std::max(g.sub, h / 4);
        if (supOn_) g.sup = std::max(g.sup, h / 4);
    }
    if (f_.hidden) return;
    TRect m = Rect(pen_, line_.Top, line_.Right, line_.Bottom);
    DrawText(c_, run, -1, &m, flags_ | DT_CALCRECT);
    const int w = m.Width();
    if (Measuring()) {
        // lineWidth_ is still the distance to the run's left edge here, so the run spans
        // lineWidth_ to lineWidth_ + w from the line's left. Both ends count.
        if (f_.inAnchor && P.PointX - line_.Left >= lineWidth_ && P.PointX - line_.Left <= lineWidth_ + w) {
            runHit_ = true;
            if (P.PointY > line_.Top) {
                R.AnchorAtPoint = f_.href;
                f_.anchorHit = true;
            }
        }
    } else {
        // Normal text keeps the room for SUB free below it. With a line bottom of 50, sub 4 and
        // sup 4 and no offset, normal text ends at 46, SUP at 42 and SUB at 50.
        TRect pr = Rect(pen_, line_.Top, line_.Right, line_.Bottom - g.sub - g.textOffset);
        if (supOn_) pr.Bottom -= g.sup;
        if (subOn_) pr.Bottom += g.sub;
        unsigned drawFlags = P.Panel ? flags_ & ~unsigned(DT_EXTERNALLEADING) : flags_;
        if (c_->Font()->Orientation()) drawFlags |= DT_NOCLIP;  // turned text leaves the line
        // The shadow goes first so that the text lies on top of it.
        if (f_.shadow) {
            const TColor keep = c_->Font()->Color();
            c_->Font()->SetColor(P.ShadowColor);
            TRect sr = pr;
            OffsetRect(sr, P.ShadowOffset, P.ShadowOffset);
            DrawText(c_, run, -1, &sr, drawFlags);
            c_->Font()->SetColor(keep);
        }
        DrawText(c_, run, -1, &pr, drawFlags);
        // anchorCount already includes the open anchor, while FocusIndex counts from 0.
        if (f_.inAnchor && f_.anchorCount - 1 == P.FocusIndex) R.FocusedReference = f_.href;
        if (f_.error) ErrorZigzag(pen_, pen_ + w, pr.Bottom);
    }
    pen_ += w;
    lineWidth_ += w;
}

// Carries out the tag at the front of text but does not remove it; Line does that, unless full_
// was set. Tags are told apart by their first letters only, and unknown ones change nothing. Text
// must start with '<' and hold at least three characters.
void Engine::Tag(AnsiString& text, LineGeom& g) {
    const std::size_t gt = text.find('>');
    // The tag as written after its first letter, and upper-cased (whole CP949 characters).
    const AnsiString written = text.substr(2, gt == AnsiString::npos ? AnsiString::npos : gt - 2);
    const AnsiString upper = cp949::Upper(written);
    const bool hasClose = gt != AnsiString::npos;
    TFont* font = c_->Font();
    auto style = [&](TFontStyle s, bool on) {
        font->SetStyle(on ? font->Style() | s : font->Style() & ~unsigned(s));
    };
    // For closing tags the name starts at text[2]. The letter after it, or '>', separates B from
    // BLINK, U from UL and S from SUB, SUP and SHAD-like names.
    if (text[1] == '/') {
        if (text.size() < 4) return;
        const char n = text[3];
        switch (cp949::UpperAscii(text[2])) {
            case 'A': CloseAnchor(g); break;
            case 'B':
                if (n == '>') style(fsBold, false);
                else if (!P.DrawSelected) font->SetColor(base_.Color());  // BLINK
                break;
            case 'E': f_.error = false; break;
            case 'F': CloseFont(); break;
            case 'H':
                if (Drawing()) {
                    font->SetColor(f_.hiFont);
                    SetBrushColor(f_.hiBrush);
                }
                break;
            case 'I': style(fsItalic, false); break;
            case 'L': ended_ = true; break;
            case 'P':
                ended_ = true;
                if (Drawing() && f_.paraColor) {
                    SetBrushColor(f_.paraBrush);
                    f_.paraColor = false;
                }
                break;
            case 'S':
                if (cp949::UpperAscii(n) == 'U') subOn_ = supOn_ = false;
                else if (cp949::UpperAscii(n) == 'H') f_.shadow = false;
                else style(fsStrikeOut, false);
                break;
            case 'U':
                // Without '>' this closes a list level. The count stops at 0, so surplus closing
                // tags cannot turn it negative.
                if (n == '>') style(fsUnderline, false);
                else if (f_.listLevel > 0) --f_.listLevel;
                else style(fsUnderline, false);
                break;
            case 'Z': f_.hidden = false; break;
            case 'R': font->SetOrientation(f_.unrotated); break;
            default: break;
        }
        return;
    }
    const char n = cp949::UpperAscii(text[2]);
    switch (cp949::UpperAscii(text[1])) {
        case 'A': OpenAnchor(upper, written); break;
        case 'B':
            if (n == '>') style(fsBold, true);
            else if (n == 'R') {
                ended_ = true;
                // Added in Layout only; the second pass sees the same tag and would double it.
                if (mode_ == Mode::Layout) R.PlainText += '\r';
            } else if (n == 'L') {
                // In the invisible half of the blinking the text is drawn in the background
                // colour, so it keeps its room and nothing shifts.
                if (!P.BlinkVisible) font->SetColor(background_);
            } else if (n == 'O') Body(upper, written);
            break;
        case 'C':
            if (!P.Panel) Control(written, g);
            break;
        case 'E':
            if (Drawing()) f_.error = true;
            break;
        case 'F':
            if (hasClose) Font(upper);
            break;
        case 'H':
            // The old colours are stored in the drawing pass alone, and the closing tag restores
            // them in that pass alone, so measuring leaves both untouched.
            if (n == 'I' && Drawing()) {
                f_.hiFont = font->Color();
                f_.hiBrush = BrushColor();
                SetBrushColor(clHighlight);
                font->SetColor(clHighlightText);
            } else if (n == 'R') {
                ended_ = true;
                if (Drawing()) {
                    const TColor keep = c_->Pen()->Color();
                    c_->Pen()->SetColor(clBlack);
                    c_->MoveTo(line_.Left, line_.Bottom + 1);
                    c_->LineTo(line_.Right, line_.Bottom + 1);
                    c_->Pen()->SetColor(keep);
                }
            }
            break;
        case 'I':
            if (n == '>') style(fsItalic, true);
            else if (n == 'N') {
                // IND x="n": the keyword in any case, the value a whole number.
                std::size_t k = written.find_first_of("xX");
                int v = 0;
                if (k != AnsiString::npos &&
                    WholeNumber(QuotedAfter(written, written, written.substr(k, 1).c_str()), v) &&
                    (v = MarkupSize(v)) > lineWidth_) {
                    lineWidth_ = v;
                    pen_ = rect_.Left + v;
                }
            } else if (n == 'M') Picture(upper, written, g);
            break;
        case 'L': ListItem(); break;
        case 'P':
            if (hasClose) Paragraph(upper, g);
            break;
        case 'S':
            if (n == '>') style(fsStrikeOut, true);
            else if (n == 'H') f_.shadow = true;
            else if (n == 'U' && text.size() > 4 && text[4] == '>') {
                const char k = cp949::UpperAscii(text[3]);
                if (k == 'B') subOn_ = true;
                if (k == 'P') supOn_ = true;
            }
            break;
        case 'U':
            if (n == '>') style(fsUnderline, true);
            else {
                // A nested list raises the level, which ListItem turns into 12 pixels of indent
                // each. The tag also ends the current line, so the first item starts on its own.
                ++f_.listLevel;
                ended_ = true;
            }
            break;
        case 'R': {
            // R a="degrees": the keyword in any case; whole turns dropped.
            const std::size_t k = written.find_first_of("aA");
            const int degrees = k == AnsiString::npos
                                    ? 0
                                    : LeadingIntOr(QuotedAfter(written, written, written.substr(k, 1).c_str()), 0);
            f_.unrotated = font->Orientation();
            // The font takes tenths of a degree: 450 leaves 90 after the whole turn, hence 900.
            font->SetOrientation(degrees % 360 * 10);
            break;
        }
        case 'Z': f_.hidden = true; break;
        default: break;
    }
}

// Switches on the anchor's look and notes its address and corner. What it changes for hovering is
// stored in f_ for CloseAnchor, which must test the same conditions to undo exactly that.
void Engine::OpenAnchor(const AnsiString& upper, const AnsiString& written) {
    TFont* font = c_->Font();
    // Compared before the count goes up, so FocusIndex counts anchors from 0, whereas HoverIndex
    // below is compared afterwards and counts from 1.
    if (f_.anchorCount == P.FocusIndex && Drawing()) {
        f_.focusOpen = true;
        f_.focus = Rect(pen_, line_.Top, 0, 0);
    }
    ++f_.anchorCount;
    // Without HoverUnderlineOnly all anchors take the hover look, otherwise only the one numbered
    // HoverIndex.
    f_.hovered = !P.HoverUnderlineOnly || f_.anchorCount == P.HoverIndex;
    if (f_.hovered && Drawing()) {
        font->SetStyle(font->Style() | fsUnderline);
        if (P.HoverColor != clNone) {
            f_.hoverBrush = BrushColor();
            SetBrushColor(P.HoverColor);
        }
        if (P.HoverFontColor != clNone) {
            f_.hoverFont = font->Color();
            font->SetColor(P.HoverFontColor);
        }
    }
    // Selected text keeps its own colour. The hover font colour set above survives only for the
    // anchor numbered HoverIndex when HoverUnderlineOnly is on.
    if (!P.DrawSelected &&
        !(P.HoverUnderlineOnly && f_.anchorCount == P.HoverIndex && P.HoverFontColor != clNone))
        font->SetColor(P.URLColor);
    if (P.Panel) {
        // Any first quoted value, as written.
        const std::size_t q1 = written.find('"');
        const std::size_t q2 = q1 == AnsiString::npos ? q1 : written.find('"', q1 + 1);
        f_.href = q1 == AnsiString::npos ? AnsiString()
                                         : written.substr(q1 + 1, q2 == AnsiString::npos ? AnsiString::npos : q2 - q1 - 1);
    } else {
        // Outside a panel the address comes from the upper-cased tag and so reaches the caller in
        // capitals; the title keeps its spelling.
        f_.href = QuotedAfter(upper, upper, "HREF");
        if (upper.find("TITLE") != AnsiString::npos) R.AnchorTitle = QuotedAfter(upper, written, "TITLE");
    }
    f_.inAnchor = true;
    f_.anchorHit = false;
    f_.anchorLeft = line_.Left + lineWidth_;
    f_.anchorTop = line_.Top;
    f_.anchorThisLine = true;
}

void Engine::CloseAnchor(LineGeom& g) {
    TFont* font = c_->Font();
    if (Drawing() && f_.hovered) {
        font->SetStyle(font->Style() & ~unsigned(fsUnderline));
        if (P.HoverColor != clNone) SetBrushColor(f_.hoverBrush);
        if (P.HoverFontColor != clNone) font->SetColor(f_.hoverFont);
    }
    // Goes back to the caller's font colour, even when the anchor stood inside a coloured FONT.
    if (!P.DrawSelected) font->SetColor(base_.Color());
    f_.inAnchor = false;
    if (f_.anchorHit) {
        // An anchor that began on an earlier line is reported only with its part on this line,
        // from the line's left edge to the pen.
        const bool here = f_.anchorThisLine && f_.anchorTop == line_.Top;
        R.AnchorRect = Rect(here ? f_.anchorLeft : line_.Left, here ? f_.anchorTop : line_.Top,
                            line_.Left + lineWidth_, line_.Bottom);
        R.AnchorIndexAtPoint = f_.anchorCount;
        f_.anchorHit = false;
    }
    // The rectangle is rebuilt one text height tall from the text's bottom, so in a line with a
    // tall picture it frames the text and not the whole line.
    if (f_.focusOpen && f_.anchorCount - 1 == P.FocusIndex) {
        f_.focusOpen = false;
        if (Drawing()) {
            TRect fr = f_.focus;
            fr.Right = pen_;
            fr.Bottom = line_.Bottom - g.textOffset;
            fr.Top = fr.Bottom - GhHeight();
            InflateRect(fr, 1, 0);
            c_->DrawFocusRect(fr);
        }
    }
}

// Changes only what the tag names. Colours are left alone for selected text, and the background
// colour matters only while painting.
void Engine::Font(const AnsiString& upper) {
    TFont* font = c_->Font();
    const AnsiString face = QuotedAfter(upper, upper, "FACE");
    if (!face.empty()) font->SetName(face);
    if (!P.DrawSelected) {
        const AnsiString colour = QuotedAfter(upper, upper, " COLOR");
        if (!colour.empty()) font->SetColor(HTMLColorValue(colour, font->Color()));
        const AnsiString bg = QuotedAfter(upper, upper, "BGCOLOR");
        if (Drawing() && !bg.empty()) {
            f_.fontBrush = BrushColor();
            SetBrushColor(HTMLColorValue(bg, clNone));
        }
    }
    const std::size_t k = upper.find("SIZE");
    if (k != AnsiString::npos) {
        // Accepts the value with or without quotes by cutting in steps: SIZE="5" leaves ="5", then
        // "5" with its quotes, then 5 and a quote, which reads as 5 and becomes 16 points. No
        // number, 0 or less leaves the size alone.
        AnsiString v = upper.substr(k + 4);
        const std::size_t eq = v.find('=');
        if (eq != AnsiString::npos) v.erase(0, eq + 1);
        const std::size_t q = v.find('"');
        if (q != AnsiString::npos) v.erase(0, q + 1);
        const int size = LeadingIntOr(v, 0);
        if (size > 0) font->SetSize(MarkupFontSize(size));
    }
}

void Engine::CloseFont() {
    TFont* font = c_->Font();
    font->SetName(base_.Name());
    font->SetSize(base_.Size());
    if (Drawing() && !P.DrawSelected) {
        font->SetColor(base_.Color());
        SetBrushColor(f_.fontBrush);
    }
}

void Engine::Body(const AnsiString& upper, const AnsiString& written) {
    // The body is paint only. A selected panel item keeps the background its selection gave it.
    if (!Drawing() || (P.Panel && P.DrawSelected)) return;
    // BACKGROUND tiles a named or addressed picture over the rectangle.
    const AnsiString back = QuotedAfter(upper, P.Panel ? written : upper, "BACKGROUND");
    THTMLPicture* pic = back.empty() ? nullptr : FindHTMLPicture(back, P.PictureContainer, P.PictureCache);
    // Both sizes must be above 0, because they are the steps of the loops below.
    if (pic && !pic->Empty() && pic->Width() > 0 && pic->Height() > 0) {
        // The clip cuts the last tiles at the edges: a picture 30 wide in a width of 100 is drawn
        // at 0, 30, 60 and 90. SelectClipRgn works with a copy, so the region is deleted here, and
        // RestoreDC brings back the clip from before.
        HRGN clip = CreateRectRgn(rect_.Left, rect_.Top, rect_.Right, rect_.Bottom);
        SaveDC(c_);
        SelectClipRgn(c_, clip);
        for (int y = rect_.Top; y < rect_.Bottom; y += pic->Height())
            for (int x = rect_.Left; x < rect_.Right; x += pic->Width())
                pic->Draw(c_, Rect(x, y, x + pic->Width(), y + pic->Height()));
        RestoreDC(c_, -1);
        DeleteObject(clip);
    }
    const AnsiString bg = QuotedAfter(upper, upper, "BGCOLOR");
    if (upper.find("BGCOLOR") == AnsiString::npos) return;
    // Outside a panel a value with neither "CL" nor '#' falls back to the background; if that is
    // clear, nothing is filled.
    TColor colour = background_;
    if (P.Panel) colour = HTMLColorValue(bg, clNone);
    else if (bg.find("CL") != AnsiString::npos) colour = HTMLColorNameToColor(AnsiLowerCase(bg));
    else if (bg.find('#') != AnsiString::npos) colour = HexColor(bg);
    if (colour == clNone) return;
    if (P.Panel && upper.find("BGCOLORTO") != AnsiString::npos) {
        // The panel's gradient body: left to right unless DIR says otherwise.
        const TColor to = HTMLColorValue(QuotedAfter(upper, upper, "BGCOLORTO"), clNone);
        const AnsiString dir = QuotedAfter(upper, upper, "DIR");
        c_->Pen()->SetColor(colour);
        DrawSteppedGradient(c_, colour, to, dir.empty() || dir == "H", rect_, 64);
        c_->Brush()->SetStyle(bsClear);
        return;
    }
    SetBrushColor(colour);
    const TColor keep = c_->Pen()->Color();
    c_->Pen()->SetColor(colour);
    c_->FillRect(P.Panel ? Rect(rect_.Left - 2, rect_.Top, rect_.Right, rect_.Bottom) : rect_);
    c_->Pen()->SetColor(keep);
}

// Alignment and indent are set in every pass, since Run needs them after measuring to place the
// line; the colour belongs to painting. A P anywhere in a line therefore aligns the whole line.
void Engine::Paragraph(const AnsiString& upper, LineGeom& g) {
    const AnsiString align = QuotedAfter(upper, upper, "ALIGN");
    if (!align.empty()) {
        if (align.find("RIGHT") != AnsiString::npos) f_.align = 1;
        if (align.find("LEFT") != AnsiString::npos) f_.align = 0;
        if (align.find("CENTER") != AnsiString::npos) f_.align = 2;
    }
    if (upper.find("INDENT") != AnsiString::npos)
        f_.indent = MarkupSize(LeadingIntOr(QuotedAfter(upper, upper, "INDENT"), 0));
    if (upper.find("BGCOLOR") == AnsiString::npos || !Drawing()) return;
    const TColor colour = HTMLColorValue(QuotedAfter(upper, upper, "BGCOLOR"), clNone);
    f_.paraColor = true;
    if (P.Panel && upper.find("BGCOLORTO") != AnsiString::npos) {
        // The band goes on for the paragraph's later lines with what the fill left; the
        // brush before it is not kept, so closing P brings back an earlier paragraph's.
        const TColor to = HTMLColorValue(QuotedAfter(upper, upper, "BGCOLORTO"), clNone);
        c_->Pen()->SetColor(colour);
        DrawSteppedGradient(c_, colour, to, true,
                            Rect(rect_.Left, line_.Top, rect_.Right, line_.Bottom + 2), 64);
        c_->Brush()->SetStyle(bsClear);
        return;
    }
    f_.paraBrush = BrushColor();
    if (colour == clNone) return;
    SetBrushColor(colour);
    // Line filled its background before this tag was met, so the line with the tag is filled here;
    // Line sees to the following ones.
    c_->FillRect(Rect(rect_.Left, line_.Top, rect_.Right, line_.Top + g.height + g.sub + g.sup));
}

void Engine::ListItem() {
    // A line holds one list item. A second LI waits for the next line, and liSeen_ is cleared
    // there.
    if (liSeen_) {
        full_ = true;
        return;
    }
    liSeen_ = true;
    // Pen and width move by the same total. At level 2 the pen goes 12 on for the bullet and 12
    // more for the text, while the width grows by 24 at once.
    lineWidth_ += 12 * f_.listLevel;
    pen_ += 12 * (f_.listLevel - 1);
    if (Drawing() && !(P.Panel && f_.hidden)) {
        // U+2022 through the wide call: 0xB7 of the symbol face is a lead byte in CP949.
        const AnsiString face = c_->Font()->Name();
        c_->Font()->SetName("Symbol");
        TRect br = Rect(pen_, line_.Top, line_.Right, line_.Bottom);
        // Odd levels get the round bullet, even ones a small "o".
        const WideString bullet = f_.listLevel % 2 ? WideString(1, char16_t(0x2022)) : WideString(u"o");
        DrawTextW(c_, bullet, -1, &br, 0);
        c_->Font()->SetName(face);
    }
    pen_ += 12;
}

// Makes room for a picture or control and returns false if it has to wait for the next line. Only
// Layout may put it off, so by the time an item is painted its place is settled.
bool Engine::PlaceItem(int w, int h, LineGeom& g) {
    // A control may ask for any width: the sums are held within int.
    const Int64 wide = Int64(lineWidth_) + w;
    // An item as wide as the line or wider is placed anyway, as it would fit no better on the next
    // line; so is the first thing in a line.
    if (wide > line_.Width() && w < line_.Width() && mode_ == Mode::Layout &&
        runsInLine_ + liSeen_ > 0) {
        full_ = true;
        return false;
    }
    // Half the int range leaves room for the additions that follow.
    lineWidth_ = int(std::clamp<Int64>(wide, INT_MIN / 2, INT_MAX / 2));
    pen_ = int(std::clamp<Int64>(Int64(pen_) + w, INT_MIN / 2, INT_MAX / 2));
    if (mode_ == Mode::Layout) g.height = std::max(g.height, h);
    // Text right after an item counts as the rest of a word and stays beside it on the line.
    endsInSpace_ = false;
    ++runsInLine_;
    return true;
}

// Tries the source as an image list index, then as a shell icon, then as a named picture. Each
// step that finds something sets w and h; if none does, both stay 0 and the item takes no room.
void Engine::Picture(const AnsiString& upper, const AnsiString& written, LineGeom& g) {
    ++f_.pictureCount;
    AnsiString src = P.Panel ? QuotedAfter(upper, written, "SRC") : QuotedAfter(upper, upper, "SRC");
    // pictureAtPoint_ was set in an earlier pass, so the source changes only once the point is
    // known to be over this picture.
    if (upper.find("ALT") != AnsiString::npos && f_.pictureCount == pictureAtPoint_)
        src = QuotedAfter(upper, upper, "ALT");
    const int width = MarkupSize(LeadingIntOr(QuotedAfter(upper, upper, "WIDTH"), 0));
    const int height = MarkupSize(LeadingIntOr(QuotedAfter(upper, upper, "HEIGHT"), 0));
    int w = 0, h = 0;
    const int dpiX = GetDeviceCaps(c_, LOGPIXELSX), dpiY = GetDeviceCaps(c_, LOGPIXELSY);
    const AnsiString usrc = cp949::Upper(src);
    if (usrc.rfind("IDX:", 0) == 0) {
        // "IDX:3" asks for image 3. Text without a number gives -1, which the range test turns
        // away.
        const int index = LeadingIntOr(src.substr(4), -1);
        if (P.Images && index >= 0 && index < P.Images->Count()) {
            // Sizes are meant for 96 dots per inch: 32 pixels take 40 on a 120-dpi canvas.
            w = MulDiv(P.Images->Width(), dpiX, 96);
            h = MulDiv(P.Images->Height(), dpiY, 96);
            if (Drawing() && !P.Printing) {
                P.Images->Draw(c_, pen_, line_.Top, index, true);
            } else if (Drawing()) {
                TBitmap bmp;
                P.Images->GetBitmap(index, &bmp);
                PrintBitmap(c_, ScaledRect(pen_, line_.Top, bmp.Width(), bmp.Height(), P.PrintScale), &bmp);
            }
        }
    }
    if (usrc.rfind("SSYS:", 0) == 0 || usrc.rfind("LSYS:", 0) == 0) {
        // A path shows the desktop's icon of it; a number (the system image list) nothing.
        const AnsiString path = src.substr(5);
        int number = 0;
        TPngImage icon;
        if (!path.empty() && !WholeNumber(path, number) && GetShellIcon(path, usrc[0] == 'L', &icon)) {
            w = MulDiv(icon.Width(), dpiX, 96);
            h = MulDiv(icon.Height(), dpiY, 96);
            if (Drawing() && !P.Printing) {
                c_->Draw(pen_, line_.Top, &icon);
            } else if (Drawing()) {
                // On paper the icon goes opaque, over white, as one bitmap.
                TBitmap bmp(icon.Width(), icon.Height());
                bmp.Canvas()->Brush()->SetColor(clWhite);
                bmp.Canvas()->FillRect(Rect(0, 0, icon.Width(), icon.Height()));
                bmp.Canvas()->Draw(0, 0, &icon);
                PrintBitmap(c_, ScaledRect(pen_, line_.Top, icon.Width(), icon.Height(), P.PrintScale), &bmp);
            }
        }
    }
    if (THTMLPicture* pic = FindHTMLPicture(src, P.PictureContainer, P.PictureCache); pic && !pic->Empty()) {
        // Both WIDTH and HEIGHT must be given; with only one, the picture keeps its own size.
        const bool stretched = width >= 1 && height >= 1;
        const int pw = stretched ? width : pic->GetMaxWidth(), ph = stretched ? height : pic->GetMaxHeight();
        if (Drawing()) {
            if (!stretched) {
                const bool animated = pic->GetFrameCount() > 1;
                if (animated && !P.Panel && background_ != clNone) {
                    // What an earlier frame left must not show through this one.
                    const TColor keepPen = c_->Pen()->Color(), keepBrush = BrushColor();
                    c_->Pen()->SetColor(background_);
                    SetBrushColor(background_);
                    c_->FillRect(Rect(pen_, line_.Top, pen_ + pw, line_.Top + ph));
                    c_->Pen()->SetColor(keepPen);
                    SetBrushColor(keepBrush);
                }
                // A frame may cover only part of the animation, so it is drawn at its own offset
                // within the picture.
                const int dx = animated ? pic->FrameLeft() : 0, dy = animated ? pic->FrameTop() : 0;
                pic->Draw(c_, Rect(pen_ + dx, line_.Top + dy, pen_ + dx + pw, line_.Top + dy + ph));
            } else {
                pic->SetStretch(true);
                pic->Draw(c_, Rect(pen_, line_.Top, pen_ + width, line_.Top + height));
            }
        }
        w = MulDiv(pw, dpiX, 96);
        h = MulDiv(ph, dpiY, 96);
    }
    const int x = P.PointX - line_.Left, y = P.PointY;
    // Tested before PlaceItem moves the width on, while lineWidth_ is still the picture's left
    // edge.
    if (f_.inAnchor && x > lineWidth_ && x < lineWidth_ + w && y > line_.Top && y < line_.Top + h) {
        hotSpot_ = true;
        R.AnchorAtPoint = f_.href;
        pictureAtPoint_ = f_.pictureCount;
    }
    itemW_ = w;
    itemH_ = h;
    if (!PlaceItem(w, h, g)) return;
    if (mode_ == Mode::Layout) {
        // The picture's excess over the text height: with a height of 32 and text of 14 it is 18,
        // so "TOP" lifts the text by 18 and "MIDDLE" by 9.
        const int rest = g.height - GhHeight();
        if (upper.find("\"TOP\"") != AnsiString::npos) g.textOffset = rest;
        else if (upper.find("\"MIDDLE\"") != AnsiString::npos) g.textOffset = int(unsigned(rest) >> 1);
    }
}

void Engine::Control(const AnsiString& written, LineGeom& g) {
    // Parsed from the tag as written, so the control's value and ID keep their case.
    const THtmlControlTag tag = ParseControlTag(written);
    int width = 0;
    if (!WholeNumber(tag.Width, width)) return;  // no WIDTH, or not a whole number
    width = std::clamp(width, 0, MaxMarkupSize);
    const int gh = GhHeight();
    int w = width, h = gh + 6;
    if (tag.Type == "BUTTON") h = 18;
    else if (tag.Type == "COMBO") h = 25;
    else if (tag.Type == "CHECK" || tag.Type == "RADIO") w = h = 16;
    const int x = pen_, b = line_.Bottom, lh = g.height;
    if (Drawing()) {
        const bool checked = AnsiUpperCase(tag.Value) == "TRUE";
        c_->Pen()->SetColor(clGray);
        const TBrushStyle keepStyle = c_->Brush()->Style();
        const TColor keepColour = c_->Brush()->Color();
        // With a clear brush Rectangle draws the frame alone and leaves the background visible.
        c_->Brush()->SetStyle(bsClear);
        // Controls stand on the line's bottom edge, so the point is measured upwards from b. This
        // test only decides whether a button is drawn pressed.
        auto over = [&](int ih) {
            return P.PointX > x - 2 && P.PointX < x + w - 2 && P.PointY > b - ih - 2 && P.PointY < b - 2;
        };
        const TColor keepFont = c_->Font()->Color();
        if (tag.Type == "CHECK" || tag.Type == "RADIO") {
            const bool radio = tag.Type == "RADIO";
            TRect box = radio ? Rect(x + 2, b - 14, x + 14, b) : Rect(x + 2, b - 15, x + 15, b);
            DrawFrameControl(c_, &box, DFC_BUTTON,
                             (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | DFCS_FLAT | (checked ? DFCS_CHECKED : 0u));
        } else if (tag.Type == "BUTTON") {
            TRect face = Rect(x + 2, b - 20, x + width - 2, b);
            DrawFrameControl(c_, &face, DFC_BUTTON,
                             DFCS_BUTTONPUSH | (P.ControlPressed && over(24) ? DFCS_PUSHED : 0u));
            InflateRect(face, -2, -2);
            DrawText(c_, tag.Value, -1, &face, DT_CENTER);
        } else {
            c_->Rectangle(x, b - lh + 3, x + width, b + 1);
            if (tag.Type == "COMBO") {
                TRect tr = Rect(x + 2, b - lh + 6, x + width - 17, b);
                DrawText(c_, tag.Value, -1, &tr, 0);
                TRect btn = Rect(x + width - 19, b - lh + 6, x + width - 3, b - 2);
                DrawFrameControl(c_, &btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
            } else {
                // One star for each byte of the value, so a two-byte CP949 character shows as two.
                const AnsiString shown = tag.Type == "PASSWORD" ? AnsiString(tag.Value.size(), '*') : tag.Value;
                TRect tr = Rect(x + 2, b - lh + 4, x + width, b);
                DrawText(c_, shown, -1, &tr, 0);
            }
        }
        c_->Font()->SetColor(keepFont);
        if (keepStyle == bsClear) c_->Brush()->SetStyle(bsClear);
        else c_->Brush()->SetColor(keepColour);
    }
    const int px = P.PointX - line_.Left;
    // A control is reported when it lies under the point or, in the second pass of a hit test,
    // when its ID is the one the caller put into ControlID, wherever the point is.
    if ((px > lineWidth_ && px < lineWidth_ + w && P.PointY > line_.Top && P.PointY < line_.Top + h) ||
        (P.HitTestOnly && !tag.ID.empty() && tag.ID == R.ControlID && mode_ == Mode::HitTest)) {
        hotSpot_ = true;
        // A fixed word in place of an address tells the caller that a control was hit; the details
        // are in the fields below.
        R.AnchorAtPoint = "ctrl";
        pictureAtPoint_ = f_.pictureCount;
        R.ControlRect = Rect(line_.Left + lineWidth_, line_.Top, line_.Left + lineWidth_ + w, line_.Top + h);
        R.ControlValue = tag.Value;
        R.ControlID = tag.ID;
        R.ControlType = tag.Type;
    }
    itemW_ = w;
    itemH_ = h;
    PlaceItem(w, h, g);
}

void Engine::ErrorZigzag(int left, int right, int bottom) {
    const TColor keepColour = c_->Pen()->Color();
    const int keepWidth = c_->Pen()->Width();
    c_->Pen()->SetColor(clRed);
    c_->Pen()->SetWidth(1);
    // The wave depends on x alone, so neighbouring runs join without a break. From left 5 it
    // starts at x = 4 at bottom + 1, goes to bottom - 1 at 6 and back down at 8.
    int x = left & ~1;
    int offset = x % 4 == 0 ? 2 : 0;
    c_->MoveTo(x, bottom + offset - 1);
    while (x < right) {
        offset = offset ? 0 : 2;
        c_->LineTo(x + 2, bottom + offset - 1);
        x += 2;
    }
    c_->Pen()->SetColor(keepColour);
    c_->Pen()->SetWidth(keepWidth);
}

}  // namespace

// ---- Public pieces ---------------------------------------------------------------------------
bool RenderMiniHtml(TCanvas* Canvas, const AnsiString& Text, const TRect& Rect,
                    const THtmlDrawParams& P, THtmlDrawResult& R) {
    // Without a canvas the result is left as the caller passed it.
    if (!Canvas) return false;
    Engine e(Canvas, P, R, Rect);
    return e.Run(Text);
}

// Brings the text into the one form the engine reads: named characters replaced, "<#...>"
// unwrapped, line ends as tags. "&lt;", "&gt;" and "&nbsp;" stay, because Line must first split
// the text at real tags and spaces.
AnsiString PrepareMiniHtml(const AnsiString& Text, bool Panel) {
    struct Entity { const char* name; const char* cp949; };
    // The CP949 forms of the characters; their Western single bytes would be lead bytes here.
    static const Entity entities[] = {
        {"&AMP;", "&"}, {"&QUOT;", "\""}, {"&SECT;", "\xA1\xD7"}, {"&PERMIL;", "\xA2\xB6"},
        {"&REG;", "\xA2\xE7"}, {"&COPY;", "\xA8\xCF"}, {"&PARA;", "\xA2\xD2"},
        {"&TRADE;", "\xA2\xE2"}, {"&EURO;", "\xA2\xE6"},
    };
    AnsiString s = Text;
    // Every replacement shortens the text, so the sweeps end.
    bool again = s.find('&') != AnsiString::npos;
    // A sweep replaces the first occurrence of each name, and sweeps repeat until one finds
    // nothing. A name that a replacement brings to light is caught too: outside a panel
    // "&amp;copy;" becomes "&copy;" and then the sign.
    while (again) {
        again = false;
        for (const Entity& e : entities) {
            // Only "&AMP;" has an A there. In a panel it becomes a doubled ampersand, which
            // DrawText shows as a single one.
            const AnsiString with = Panel && e.name[1] == 'A' ? AnsiString("&&") : AnsiString(e.cp949);
            if (ReplaceFirstNoCase(s, e.name, with)) again = true;
        }
    }
    for (std::size_t p = s.find("<#"); p != AnsiString::npos; p = s.find("<#", p)) {
        // Takes off the '<' and the next '>', so "a<#x>b" reads "a#xb" and the part between is no
        // longer a tag.
        s.erase(p, 1);
        const std::size_t gt = s.find('>', p);
        if (gt != AnsiString::npos) s.erase(gt, 1);
    }
    AnsiString out;
    out.reserve(s.size());
    for (char ch : s) {
        // "\r\n" gives one break, and a "\n" on its own disappears.
        if (ch == '\r') out += "<BR>";
        else if (ch != '\n') out += ch;
    }
    return out;
}

// Names must come in lower case and match whole; an unknown one gives black.
TColor HTMLColorNameToColor(const AnsiString& Name) {
    struct Named { const char* name; TColor colour; };
    static const Named names[] = {
        {"clred", clRed}, {"clblack", clBlack}, {"clblue", clBlue}, {"clgreen", clGreen},
        {"claqua", clAqua}, {"clyellow", clYellow}, {"clfuchsia", clFuchsia}, {"clwhite", clWhite},
        {"cllime", clLime}, {"clsilver", clSilver}, {"clgray", clGray}, {"clolive", clOlive},
        {"clnavy", clNavy}, {"clpurple", clPurple}, {"clteal", clTeal}, {"clmaroon", clMaroon},
        {"clbackground", clBackground}, {"clactivecaption", clActiveCaption},
        {"clinactivecaption", clInactiveCaption}, {"clmenu", clMenu}, {"clwindow", clWindow},
        {"clwindowframe", clWindowFrame}, {"clmenutext", clMenuText}, {"clwindowtext", clWindowText},
        {"clcaptiontext", clCaptionText}, {"clactiveborder", clActiveBorder},
        {"clinactiveborder", clInactiveBorder}, {"clappworkspace", clAppWorkSpace},
        {"clhighlight", clHighlight}, {"clhighlighttext", clHighlightText}, {"clbtnface", clBtnFace},
        {"clbtnshadow", clBtnShadow}, {"clgraytext", clGrayText}, {"clbtntext", clBtnText},
        {"clinactivecaptiontext", clInactiveCaptionText}, {"clbtnhighlight", clBtnHighlight},
        {"cl3ddkshadow", cl3DDkShadow}, {"cl3dlight", cl3DLight}, {"clinfotext", clInfoText},
        {"clinfobk", clInfoBk},
    };
    for (const Named& n : names)
        if (Name == n.name) return n.colour;
    return clBlack;
}

// Default stands in only for an empty value. A misspelt name gives black, as the name table does.
TColor HTMLColorValue(const AnsiString& Value, TColor Default) {
    if (Value.empty()) return Default;
    if (Value[0] == '#') return HexColor(Value);
    return HTMLColorNameToColor(AnsiLowerCase(Value));
}

THtmlControlTag ParseControlTag(const AnsiString& Tag) {
    const AnsiString upper = cp949::Upper(Tag);
    THtmlControlTag t;
    // The '=' belongs to the keys: without it "ID" would be found inside WIDTH. An attribute with
    // a blank before its '=' is therefore not found.
    t.Type = cp949::Upper(QuotedAfter(upper, Tag, "TYPE="));
    t.Width = QuotedAfter(upper, Tag, "WIDTH=");
    t.ID = QuotedAfter(upper, Tag, "ID=");
    t.Prop = QuotedAfter(upper, Tag, "PROP=");
    t.Value = QuotedAfter(upper, Tag, "VALUE=");
    ReplaceAll(t.Value, "&lt;", "<");
    ReplaceAll(t.Value, "&gt;", ">");
    // Comes after "&lt;" and "&gt;", so "&amp;lt;" ends as the text "&lt;" and not as '<'.
    ReplaceAll(t.Value, "&amp;", "&");
    ReplaceAll(t.Value, "&quot;", "\"");
    return t;
}

// Tells a missing number from a real 0: only text that has a digit after leading blanks and one
// sign goes to LeadingInt, while "", "-" and "x5" give Def.
int LeadingIntOr(const AnsiString& s, int Def) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;  // as LeadingInt skips
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return Def;
    return LeadingInt(s);
}

// Stricter than LeadingIntOr: "-7" passes, but "7px", " 7", "+" and "" do not. On failure v is
// left unchanged.
bool WholeNumber(const AnsiString& s, int& v) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (i >= s.size()) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    v = LeadingIntOr(s, 0);
    return true;
}

AnsiString HTMLCutTags(AnsiString v) {
    AnsiString visible;
    for (;;) {
        const std::size_t lt = v.find('<');
        if (lt == AnsiString::npos) break;
        const std::size_t gt = v.find('>', lt);
        // A '<' that no '>' follows is text, so "1 < 2" comes through whole, while "a<B>b</B>"
        // gives "ab".
        if (gt == AnsiString::npos) break;
        visible += v.substr(0, lt);
        v.erase(0, gt + 1);
    }
    return visible + v;
}

namespace {
AnsiString ReplaceAllNoCase(AnsiString s, const char* what, const char* with) {
    const std::size_t n = std::strlen(what), m = std::strlen(with);
    for (std::size_t from = 0;;) {
        // The upper-cased copy is made again each round, because the replacement before may have
        // moved everything behind it.
        const std::size_t p = cp949::Upper(s).find(what, from);
        if (p == AnsiString::npos) return s;
        s.replace(p, n, with);
        from = p + m;
    }
}
}  // namespace

AnsiString HTMLStrip(const AnsiString& S) {
    // The break tags must be turned into line ends before the tags are cut, or their lines would
    // run together.
    return HTMLCutTags(ReplaceAllNoCase(ReplaceAllNoCase(S, "<BR>", "\r\n"), "<HR>", "\r\n"));
}

// Paints Steps bands from Start towards End. It leaves pen and brush in the last band's colour, so
// the tag methods clear the brush after calling it.
void DrawSteppedGradient(TCanvas* Canvas, TColor Start, TColor End, bool Horizontal,
                         const TRect& Rect, int Steps) {
    if (Steps <= 0) Steps = 1;
    const COLORREF s = ColorToRGB(Start), e = ColorToRGB(End);
    const int sr = GetRValue(s), sg = GetGValue(s), sb = GetBValue(s);
    const int dr = GetRValue(e) - sr, dg = GetGValue(e) - sg, db = GetBValue(e) - sb;
    const double band = double(Horizontal ? Rect.Width() : Rect.Height()) / Steps;
    Canvas->Brush()->SetStyle(bsSolid);
    for (int i = 0; i < Steps; ++i) {
        // Each band adds its share of the difference: for a difference of 128 in 64 steps, band 32
        // adds 64. The last band is one step short of End.
        const auto step = [&](int d) { return int(Round(double(i) * (double(d) / Steps))); };
        const TColor c = TColor(RGB(sr + step(dr), sg + step(dg), sb + step(db)));
        Canvas->Pen()->SetColor(c);
        Canvas->Brush()->SetColor(c);
        const int from = int(Round(i * band));
        TRect r = Rect;
        if (Horizontal) {
            r.Left = Rect.Left + from;
            // Bands are a pixel wider than their whole part, which closes the gaps rounding would
            // leave. At 100 pixels and 64 steps a band is 1.5625 wide; band 3 covers 5 to 7 and
            // band 4 starts at 6. The min keeps the last one inside Rect.
            r.Right = std::min(Rect.Right, r.Left + int(band) + 1);
        } else {
            r.Top = Rect.Top + from;
            r.Bottom = std::min(Rect.Bottom, r.Top + int(band) + 1);
        }
        Canvas->FillRect(r);
    }
}

// Sends the bitmap as device-independent bits, which StretchDIBits scales to Rect, so the target
// need not share the bitmap's format. If the sizes or bits cannot be had, nothing is drawn.
void PrintBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
    DWORD infoSize = 0, imageSize = 0;
    GetDIBSizes(Bitmap, infoSize, imageSize);
    if (infoSize == 0 || imageSize == 0) return;
    // Owned buffers: freed on every way out.
    std::vector<std::uint8_t> info(std::max<std::size_t>(infoSize, sizeof(BITMAPINFO)));
    std::vector<std::uint8_t> bits(imageSize);
    if (!GetDIB(Bitmap, nullptr, info.data(), bits.data())) return;
    const auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    StretchDIBits(Canvas, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), 0, 0,
                  bi->bmiHeader.biWidth, bi->bmiHeader.biHeight, bits.data(), bi, DIB_RGB_COLORS,
                  SRCCOPY);
}
