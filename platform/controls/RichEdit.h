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

// An RTF document in code page 949 with Text's lines (CR LF, LF or CR apart) as
// paragraphs; each Korean character as \uN with its CP949 bytes as the fallback.
AnsiString WritePlainText(const AnsiString& Text);

}  // namespace rtf

class TRichEdit : public TCustomMemo {
public:
    explicit TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}
    AnsiString ClassName() const override { return "TRichEdit"; }
    // Reads an RTF document, or plain text when the bytes hold none, into Lines.
    void LoadFromStream(TStream* S);
    // Writes the document read last while Lines still hold its text, else Lines as RTF;
    // nothing for empty Lines.
    void SaveToStream(TStream* S);
    void Clear();

    // EM_SETCHARFORMAT (SCF_SELECTION, CFM_OFFSET) sets the vertical offset of the selected
    // characters, EM_GETCHARFORMAT answers the offset of the first selected one (the one
    // before the caret when nothing is selected). Typed text takes the offset of the
    // character before it.
    void DefaultHandler(TMessage& Message) override;
    // After each change of the text the edit reports the size its lines ask for: CN_NOTIFY
    // with EN_REQUESTRESIZE, its client width by the lines' height.
    TRect RequestedRect();

protected:
    void Change() override;

private:
    AnsiString loadedRtf_;
    AnsiString loadedText_;
    // One vertical offset per byte of Text, kept in step with it by Change.
    std::vector<int> offsets_;
    AnsiString offsetsText_;
    void FollowText();
};
