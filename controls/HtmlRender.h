#pragma once
// The mini-HTML engine: lays a marked-up CP949 text out in a rectangle of a canvas and, in
// one call, draws it, measures it or tests a point against it. The grid's HTMLDrawEx and the
// panel's DrawPanelHTML are thin entries over RenderMiniHtml; the panel's dialect is the
// Panel switch. Nothing is kept between calls.
//
// Each line is laid out twice by one line routine: a measuring pass at the rectangle's left
// edge decides what the line holds and how wide it is; the line is then placed (alignment,
// indent) and the same markup is drawn there, or measured again for a hit test. So sizes,
// drawing and hits always agree.
#include "platform/graphics/Graphics.h"

class TCustomImageList;
class THTMLPictureCache;
class TPictureContainer;

struct THtmlDrawParams {
    TCustomImageList* Images = nullptr;
    int PointX = -1;
    int PointY = -1;
    int FocusIndex = -1;  // anchor with a focus rectangle, from 0; -1 none
    int HoverIndex = 0;   // anchor under the pointer, from 1; 0 none
    int ShadowOffset = 1;
    bool HitTestOnly = false;
    bool MeasureOnly = false;
    bool Printing = false;
    bool DrawSelected = false;
    bool BlinkVisible = true;
    bool HoverUnderlineOnly = false;
    bool WrapWords = false;
    bool ControlPressed = false;
    double PrintScale = 1.0;
    TColor URLColor = clBlue;
    TColor HoverColor = clNone;
    TColor HoverFontColor = clNone;
    TColor ShadowColor = clGray;
    THTMLPictureCache* PictureCache = nullptr;
    TPictureContainer* PictureContainer = nullptr;
    // The panel's dialect: '&' prefixes drawn, "&amp;" as "&&", anchors take the first
    // quoted value as written, SRC keeps its case, no inline controls.
    bool Panel = false;
    int LineSpacing = 0;  // pixels added to every line (panel)
};

struct THtmlDrawResult {
    // AnchorAtPoint and AnchorRect keep what the caller put there when nothing is hit;
    // ControlID is an input with HitTestOnly (a control reported as if under the point).
    AnsiString AnchorAtPoint;
    AnsiString PlainText;
    AnsiString FocusedReference;
    AnsiString AnchorTitle;
    int MeasuredWidth = 0;
    int MeasuredHeight = 0;
    int AnchorCount = 0;
    int AnchorIndexAtPoint = -1;
    TRect AnchorRect;
    TRect ControlRect;
    AnsiString ControlID;
    AnsiString ControlValue;
    AnsiString ControlType;
};

// True when the point lies on an anchor's text (HitTestOnly only), on a picture inside an
// anchor or on an inline control; false with MeasureOnly.
bool RenderMiniHtml(TCanvas* Canvas, const AnsiString& Text, const TRect& Rect,
                    const THtmlDrawParams& P, THtmlDrawResult& R);

// ---- Pieces of the dialect shared with the text utilities --------------------------------
// Entities of the first stage, "<#" escapes and line ends, as the renderer sees the text.
AnsiString PrepareMiniHtml(const AnsiString& Text, bool Panel = false);
// A colour name of the markup ("clred", compared exactly after lower-casing); 0 (black)
// for any other.
TColor HTMLColorNameToColor(const AnsiString& Name);
// "#RRGGBB" (missing pairs 0) or a colour name; Default for an empty value.
TColor HTMLColorValue(const AnsiString& Value, TColor Default);

// The fields of an inline CONTROL tag (the text from "CONTROL" to the '>').
struct THtmlControlTag {
    AnsiString Type;  // upper-cased
    AnsiString Width;
    AnsiString ID;
    AnsiString Value;  // "&lt;", "&gt;", "&amp;", "&quot;" decoded
    AnsiString Prop;
};
THtmlControlTag ParseControlTag(const AnsiString& Tag);
// The leading whole number of s (blanks and a sign allowed), held within int; Def when
// there is none.
int LeadingIntOr(const AnsiString& s, int Def);
// True when s is a whole number (sign allowed) and sets v, held within int.
bool WholeNumber(const AnsiString& s, int& v);

// Draws the bitmap stretched into Rect through its device-independent form, opaque
// (SRCCOPY): printed image-list pictures and icons go this way.
void PrintBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap);

// Unit flag: no visual styles here, so inline controls take the classic path.
inline constexpr bool IsWinXP = true;

// The markup's tags cut out, nothing else changed: a tag runs from '<' to the first '>'
// after it; a '<' with no '>' after it stays with the rest of the text.
AnsiString HTMLCutTags(AnsiString S);
// S with "<BR>" and "<HR>" (any case) as CR LF and every tag removed.
AnsiString HTMLStrip(const AnsiString& S);

// The stepped two-colour fill: Steps bands (0 counts as 1) from Start to End across
// (Horizontal) or down the rectangle, each band one pixel longer than its share so no seam
// shows; the panel's gradients and the panel dialect's BGCOLORTO.
void DrawSteppedGradient(TCanvas* Canvas, TColor Start, TColor End, bool Horizontal,
                         const TRect& Rect, int Steps);
