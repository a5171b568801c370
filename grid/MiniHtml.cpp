/*
 * Edits mini-HTML text without drawing it, and hands drawing, measuring and hit-testing to
 * RenderMiniHtml. HiLight searches the text stripped of its tags and carries each offset back into
 * the marked-up text through VisibleIndex; UnHiLight takes such tags out again. The CONTROL
 * helpers share EachControl, which finds each tag in an upper-cased copy, reads its fields from
 * the original and passes them to a visitor that returns false to stop. HTMLDrawEx packs its
 * arguments into one struct and copies the fields of another back out. Nothing is kept between
 * calls.
 */
#include "grid/MiniHtml.h"

#include <algorithm>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Byte index where the k-th (1-based) visible byte of S stands, S.size() past the last. A
// place is taken before the tags that stand there, so a highlight opens before the tags at
// its start and closes before those after its end. A '<' opens a tag only when a '>'
// follows it somewhere.
std::size_t VisibleIndex(const AnsiString& S, int k) {
    int counter = 1;
    std::size_t i = 0;
    while (i < S.size()) {
        if (counter == k) return i;
        if (S[i] == '<') {
            std::size_t close = S.find('>', i);
            if (close != AnsiString::npos) {
                i = close + 1;
                continue;
            }
        }
        // Only bytes outside tags are counted, so tags that HiLight has already inserted do not
        // shift the later places.
        ++counter;
        ++i;
    }
    return S.size();
}

// Every what (upper case) removed, found in any case, including those a removal forms.
AnsiString RemoveAllNoCase(AnsiString s, const AnsiString& what) {
    // An empty what would be found at every step and the loop would not end; n - 1 below also
    // needs n to be at least 1.
    if (what.empty()) return s;
    AnsiString upper = cp949::Upper(s);
    const std::size_t n = what.size();
    for (std::size_t from = 0;;) {
        const std::size_t p = upper.find(what, from);
        if (p == AnsiString::npos) return s;
        s.erase(p, n);
        upper.erase(p, n);
        // Removing AB from AABB erases at 1 and leaves AB; from goes back to 0, so the newly
        // formed AB is found too.
        from = p >= n - 1 ? p - (n - 1) : 0;  // a new one starts at most n - 1 bytes back
    }
}

}  // namespace

AnsiString HiLight(const AnsiString& Text, const AnsiString& Hi, const AnsiString& Tag, bool DoCase) {
    if (Hi.empty()) return Text;
    // Offsets count the bytes of Text outside its tags (line-break tags included).
    const AnsiString visible = HTMLCutTags(Text);
    // Offsets found in hay are applied to result, and Hi.size() stands for the length of needle,
    // so upper-casing has to keep the byte count.
    const AnsiString hay = DoCase ? visible : AnsiUpperCase(visible);
    const AnsiString needle = DoCase ? Hi : AnsiUpperCase(Hi);
    AnsiString result = Text;
    std::size_t offset = 0;
    std::size_t afterClose = 0;  // a highlight opens after the one before it has closed
    // An offset equal to the size is still valid for substr; a larger one would throw.
    while (offset <= hay.size()) {
        // AnsiPos matches whole characters only, never from a trailing byte.
        const int found = AnsiPos(needle, hay.substr(offset));
        if (found <= 0) break;
        // found is 1-based within the rest of hay, so p is 1-based in the visible text. For
        // visible text abc and Hi bc, found and p are 2 and offset becomes 3, just behind the
        // match.
        const int p = int(offset) + found;
        offset = std::size_t(p - 1) + Hi.size();
        // For aa with Hi a, the place of the second match lies before the closing tag of the
        // first. Taking the larger index keeps the two highlights from nesting.
        result.insert(std::max(VisibleIndex(result, p), afterClose), "<" + Tag + ">");
        const std::size_t close = VisibleIndex(result, int(offset) + 1);
        result.insert(close, "</" + Tag + ">");
        // The 3 counts the '<', '/' and '>' around Tag in the closing tag.
        afterClose = close + Tag.size() + 3;
    }
    return result;
}

// Only the bare form is matched, the name directly between its brackets; a tag with attributes
// stays.
AnsiString UnHiLight(const AnsiString& Text, const AnsiString& Tag) {
    AnsiString r = RemoveAllNoCase(Text, "<" + AnsiUpperCase(Tag) + ">");
    return RemoveAllNoCase(r, "</" + AnsiUpperCase(Tag) + ">");
}

bool HTMLDrawEx(TCanvas* Canvas, const AnsiString& Text, TRect& Rect, TCustomImageList* Images,
                int PointX, int PointY, int FocusIndex, int HoverIndex, int ShadowOffset,
                bool HitTestOnly, bool MeasureOnly, bool Printing, bool DrawSelected,
                bool BlinkVisible, bool HoverUnderlineOnly, bool WrapWords, bool ControlPressed,
                double PrintScale, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                TColor ShadowColor, AnsiString& AnchorAtPoint, AnsiString& PlainText,
                AnsiString& FocusedReference, AnsiString& AnchorTitle, int& MeasuredWidth,
                int& MeasuredHeight, int& AnchorCount, int& AnchorIndexAtPoint,
                TRect& AnchorRect, TRect& ControlRect, AnsiString& ControlID,
                AnsiString& ControlValue, AnsiString& ControlType,
                THTMLPictureCache* PictureCache, TPictureContainer* PictureContainer,
                HWND /*OwnerWindow: no visual styles here*/) {
    THtmlDrawParams p;
    p.Images = Images;
    p.PointX = PointX;
    p.PointY = PointY;
    p.FocusIndex = FocusIndex;
    p.HoverIndex = HoverIndex;
    p.ShadowOffset = ShadowOffset;
    p.HitTestOnly = HitTestOnly;
    p.MeasureOnly = MeasureOnly;
    p.Printing = Printing;
    p.DrawSelected = DrawSelected;
    p.BlinkVisible = BlinkVisible;
    p.HoverUnderlineOnly = HoverUnderlineOnly;
    p.WrapWords = WrapWords;
    p.ControlPressed = ControlPressed;
    p.PrintScale = PrintScale;
    p.URLColor = URLColor;
    p.HoverColor = HoverColor;
    p.HoverFontColor = HoverFontColor;
    p.ShadowColor = ShadowColor;
    p.PictureCache = PictureCache;
    p.PictureContainer = PictureContainer;
    THtmlDrawResult r;
    // These three are copied back below whether or not the renderer set them, so they start with
    // the caller's values and not with the struct's own.
    r.AnchorAtPoint = AnchorAtPoint;
    r.AnchorRect = AnchorRect;
    r.ControlID = ControlID;
    const bool hit = RenderMiniHtml(Canvas, Text, Rect, p, r);
    AnchorAtPoint = r.AnchorAtPoint;
    PlainText = r.PlainText;
    FocusedReference = r.FocusedReference;
    AnchorTitle = r.AnchorTitle;
    MeasuredWidth = r.MeasuredWidth;
    MeasuredHeight = r.MeasuredHeight;
    AnchorCount = r.AnchorCount;
    AnchorIndexAtPoint = r.AnchorIndexAtPoint;
    AnchorRect = r.AnchorRect;
    ControlRect = r.ControlRect;
    ControlID = r.ControlID;
    ControlValue = r.ControlValue;
    ControlType = r.ControlType;
    return hit;
}

// Ampersands go first, because the later steps add ampersands of their own that must not be
// escaped. Running it twice escapes twice: the ampersand of an existing entity is replaced as
// well.
AnsiString FixMarkup(const AnsiString& S) {
    AnsiString v = StringReplace(S, "&", "*amp;", rfReplaceAll);
    v = StringReplace(v, "*amp;", "&amp;", rfReplaceAll | rfIgnoreCase);
    v = StringReplace(v, "\"", "&quot;", rfReplaceAll);
    v = StringReplace(v, "<", "&lt;", rfReplaceAll);
    return StringReplace(v, ">", "&gt;", rfReplaceAll);
}

AnsiString FixNonBreaking(const AnsiString& S) { return StringReplace(S, " ", "&nbsp;", rfReplaceAll); }

// This accepts more than EachControl, which also wants a space after the name.
bool HasHTMLControl(const AnsiString& S) { return AnsiUpperCase(S).find("<CONTROL") != AnsiString::npos; }

namespace {

// One "<CONTROL " tag: where it starts, where its inside (from "CONTROL") ends (at its '>'
// or the end of the text) and its fields.
struct ControlAt {
    std::size_t lt = 0;
    std::size_t inside = 0;
    std::size_t gt = 0;
    THtmlControlTag tag;
};

// Walks the control tags of S in order until visit returns false.
template <class F>
void EachControl(const AnsiString& S, F visit) {
    // The copy serves only the search. Its offsets are used on S, from which the fields are cut so
    // that values keep their case.
    const AnsiString upper = cp949::Upper(S);
    for (std::size_t p = upper.find("<CONTROL "); p != AnsiString::npos;
         p = upper.find("<CONTROL ", p + 1)) {
        ControlAt c;
        c.lt = p;
        c.inside = p + 1;
        c.gt = S.find('>', p);
        // An unclosed tag runs to the end of the text.
        if (c.gt == AnsiString::npos) c.gt = S.size();
        c.tag = ParseControlTag(S.substr(c.inside, c.gt - c.inside));
        if (!visit(c)) return;
    }
}

// An empty or unknown type counts as edit-like.
bool EditLike(const THtmlControlTag& t) {
    return t.Type != "BUTTON" && t.Type != "CHECK" && t.Type != "RADIO";
}

}  // namespace

AnsiString GetNextControlID(const AnsiString& S, const AnsiString& ID) {
    AnsiString result;
    bool passed = ID.empty();
    EachControl(S, [&](const ControlAt& c) {
        // Tested before the ID is compared, so the control with ID does not return itself. With
        // edits a and c around a check box b, a leads to c, and c leads to an empty result.
        if (passed && EditLike(c.tag)) {
            result = c.tag.ID;
            return false;
        }
        if (c.tag.ID == ID) passed = true;
        return true;
    });
    return result;
}

bool GetControlValue(const AnsiString& S, const AnsiString& ID, AnsiString& Value) {
    bool found = false;
    EachControl(S, [&](const ControlAt& c) {
        if (c.tag.ID != ID) return true;
        Value = c.tag.Value;
        found = true;
        return false;
    });
    return found;
}

// An empty result can also mean that the control is there with an empty PROP.
AnsiString GetControlProp(const AnsiString& S, const AnsiString& ID) {
    AnsiString prop;
    EachControl(S, [&](const ControlAt& c) {
        if (c.tag.ID != ID) return true;
        prop = c.tag.Prop;
        return false;
    });
    return prop;
}

// The tag is rebuilt from its parsed fields in a fixed order, and the text around it is kept. With
// duplicate IDs only the first control changes.
bool SetControlValue(AnsiString& S, const AnsiString& ID, const AnsiString& Value) {
    bool found = false;
    AnsiString rewritten;
    EachControl(S, [&](const ControlAt& c) {
        if (c.tag.ID != ID) return true;
        const AnsiString inside = S.substr(c.inside, c.gt - c.inside);
        auto attr = [](const char* name, const AnsiString& v) {
            return AnsiString(" ") + name + "=\"" + v + "\"";
        };
        // Escaping the value matters for later reads: a raw '>' would end the tag early in
        // EachControl, and a raw quote would end the attribute.
        AnsiString tag = "CONTROL" + attr("ID", c.tag.ID) + attr("VALUE", FixMarkup(Value)) +
                         attr("WIDTH", c.tag.Width) + attr("TYPE", c.tag.Type);
        if (cp949::Upper(inside).find("PROP=") != AnsiString::npos) tag += attr("PROP", c.tag.Prop);
        // Skips the old '>' when there was one; the new tag is closed in either case.
        const std::size_t after = c.gt < S.size() ? c.gt + 1 : S.size();
        rewritten = S.substr(0, c.inside) + tag + ">" + S.substr(after);
        found = true;
        return false;
    });
    if (found) S = rewritten;
    return found;
}
