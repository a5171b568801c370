#pragma once
// A rich edit holds plain text (CP949 lines, as a memo does); it reads RTF documents for
// their text and writes its text as RTF in code page 949. A document read stays what is
// saved until the text changes, so a rich cell passed through it keeps its formatting.
#include <vector>

#include "platform/controls/StdCtrls.h"

namespace rtf {

// Groups nested deeper than this are skipped whole; reading never recurses.
constexpr int MaxDepth = 256;

// The plain text of an RTF document: paragraphs, line breaks and table rows as CR LF, tabs
// and table cells as TAB; \'hh bytes in the code page of the current font or document
// (949 taken as it is), \uN characters converted to CP949 with their fallback bytes
// skipped. Destinations (font table, pictures, fields' instructions, \*-groups) give no
// text. False when the bytes are not RTF (they do not open with "{\rtf").
bool ReadPlainText(const AnsiString& Rtf, AnsiString& Text);

// A stretch of text in one look. Empty FontName, Size 0 and Color clNone leave that part
// to the control's font.
struct TTextRun {
    AnsiString Text;  // CP949; line breaks as CR LF
    AnsiString FontName;
    int Size = 0;     // points
    TColor Color = clNone;
    TFontStyles Style = 0;
};

// The text of an RTF document as runs of one font, size, colour and style (\f with the
// font table's names, \fs, \cf with the colour table, \b, \i, \ul, \strike, \plain);
// the text is the same as ReadPlainText's. False when the bytes are not RTF.
bool ReadRuns(const AnsiString& Rtf, std::vector<TTextRun>& Runs);

// An RTF document in code page 949 holding Runs in their looks, each in a group of its
// own; ReadRuns gives them back (runs of one look next to each other come back as one).
AnsiString WriteRuns(const std::vector<TTextRun>& Runs);

// An RTF document in code page 949 with Text's lines (CR LF, LF or CR apart) as
// paragraphs; each Korean character as \uN with its CP949 bytes as the fallback.
AnsiString WritePlainText(const AnsiString& Text);

// Text's characters for the body of such a document (it declares \uc2): Korean ones as \uN
// with their CP949 bytes as the fallback, line breaks as \par, tabs as \tab.
AnsiString TextToRtf(const AnsiString& Text);

}  // namespace rtf

class TRichEdit : public TCustomMemo {
public:
    explicit TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}
    AnsiString ClassName() const override { return "TRichEdit"; }
    // Reads an RTF document, or plain text when the bytes hold none, into Lines.
    void LoadFromStream(TStream* S);
    // Writes the document read last while Lines still hold its text, else Lines as RTF;
    // nothing for empty Lines.
    // Once the text has changed, the loaded document's looks are written with it (see Runs).
    void SaveToStream(TStream* S);
    void Clear();
    // The text as runs of the loaded document's looks. The looks follow the text as it is
    // edited: typed text takes the look of the character before it, so editing a rich cell
    // keeps its formatting. False when no RTF document is loaded, or text sharing neither
    // end with it replaced it.
    bool Runs(std::vector<rtf::TTextRun>& Out);

    // Renders the document into Rect of Canvas, as a formatted-range print does: each run
    // in its own font, size, colour and style, lines wrapped at the rectangle's width and
    // clipped to it; CR LF breaks lines. Edited text keeps the looks (see Runs); text that
    // replaced the document whole, or plain text loaded, is drawn in the control's Font. The canvas's pen, brush
    // and font are left as they were.
    void FormatRange(TCanvas* Canvas, const TRect& Rect);
    // Gives all text one colour (a select-all with a colour) until the next load or Clear;
    // clNone returns each run to its own colour.
    void SetAllTextColor(TColor Value) { allTextColor_ = Value; }
    TColor AllTextColor() const { return allTextColor_; }
    // EM_SETCHARFORMAT (SCF_SELECTION, CFM_OFFSET) sets the vertical offset of the selected
    // characters, EM_GETCHARFORMAT answers the offset of the first selected one (the one
    // before the caret when nothing is selected). Typed text takes the offset of the
    // character before it.
    void DefaultHandler(TMessage& Message) override;
    // After each change of the text the edit reports the size its lines ask for: CN_NOTIFY
    // with EN_REQUESTRESIZE, its client width by the lines' height.
    TRect RequestedRect();

    // The caret moved or the selection changed in the window.
    TNotifyEvent OnSelectionChange;

protected:
    void Change() override;
    virtual void SelectionChange();
    void InitWidget() override;

private:
    AnsiString loadedRtf_;
    AnsiString loadedText_;
    TColor allTextColor_ = clNone;
    // One vertical offset per byte of Text, kept in step with it by Change.
    std::vector<int> offsets_;
    AnsiString offsetsText_;
    // The loaded document's looks (runs without text) and one look index per byte of
    // looksText_, kept in step with the text by FollowText.
    std::vector<rtf::TTextRun> looks_;
    std::vector<int> looksOf_;
    AnsiString looksText_;
    void FollowText();
    // Gives the widget's characters their looks, so the editor shows what the cell paints.
    void ShowLooks();
};
