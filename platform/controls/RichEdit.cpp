#include "platform/controls/RichEdit.h"

void TRichEdit::LoadFromStream(TStream* S) {
    AnsiString bytes(std::size_t(std::max<Int64>(0, S->Size() - S->Position())), '\0');
    if (!bytes.empty()) bytes.resize(std::size_t(S->Read(bytes.data(), Int64(bytes.size()))));
    AnsiString text;
    if (rtf::ReadPlainText(bytes, text)) {
        Lines()->SetText(text);
        loadedRtf_ = bytes;
        loadedText_ = Lines()->Text();
    } else {
        Lines()->SetText(bytes);
        loadedRtf_.clear();
        loadedText_.clear();
    }
    allTextColor_ = clNone;
}

void TRichEdit::SaveToStream(TStream* S) {
    const AnsiString text = Lines()->Text();
    AnsiString out;
    if (!loadedRtf_.empty() && text == loadedText_) out = loadedRtf_;
    else if (Lines()->Count() > 0) out = rtf::WritePlainText(text.substr(0, text.size() - 2));
    if (!out.empty()) S->WriteBuffer(out.data(), Int64(out.size()));
}

void TRichEdit::Clear() {
    Lines()->Clear();
    loadedRtf_.clear();
    loadedText_.clear();
    allTextColor_ = clNone;
}
