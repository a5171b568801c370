#pragma once
// The grid's mini-HTML unit: HTMLDrawEx, the grid's entry into the renderer, and the text
// helpers that work on mini-HTML without drawing it (plain text, highlights, escaping, the
// values of inline CONTROL tags).
#include "controls/HtmlRender.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Messages.h"

// Lays Text out in Rect of Canvas and draws, measures (MeasureOnly) or hit-tests
// (HitTestOnly) it; see RenderMiniHtml. AnchorAtPoint and AnchorRect keep their values when
// nothing is hit; ControlID is an input with HitTestOnly.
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
                HWND OwnerWindow);


// Text with every occurrence of Hi in its visible text enclosed in <Tag> and </Tag>.
// Matches start on character boundaries, so no tag splits a double-byte character.
AnsiString HiLight(const AnsiString& Text, const AnsiString& Hi, const AnsiString& Tag, bool DoCase);
// Text without any opening or closing tag named Tag (names compared without case).
AnsiString UnHiLight(const AnsiString& Text, const AnsiString& Tag);

// Every '&' as "&amp;" (a written "*amp;" too), every '"', '<' and '>' as its entity, so the
// text can stand inside markup and a CONTROL value.
AnsiString FixMarkup(const AnsiString& S);
// Every space as "&nbsp;".
AnsiString FixNonBreaking(const AnsiString& S);
// True when S holds "<CONTROL" in any case.
bool HasHTMLControl(const AnsiString& S);
// The ID of the next edit-like control (not BUTTON, CHECK or RADIO) after the control with
// ID, or of the first one when ID is empty; empty when there is none.
AnsiString GetNextControlID(const AnsiString& S, const AnsiString& ID);
// True and the VALUE of the control with ID; false with Value untouched when none has it.
bool GetControlValue(const AnsiString& S, const AnsiString& ID, AnsiString& Value);
// The PROP of the control with ID; empty when none has it.
AnsiString GetControlProp(const AnsiString& S, const AnsiString& ID);
// Rewrites the tag of the control with ID with Value (escaped) and returns true; false with
// S unchanged when no control has ID.
bool SetControlValue(AnsiString& S, const AnsiString& ID, const AnsiString& Value);
