// The rich edit's RTF reader and writer.
#include <stdexcept>

#include "FuzzEntries.h"
#include "platform/controls/RichEdit.h"

int ZvFuzzRtfInput(const std::uint8_t* data, std::size_t size) {
    const AnsiString doc(reinterpret_cast<const char*>(data), size);
    AnsiString text;
    if (!rtf::ReadPlainText(doc, text)) return 0;
    // The runs hold the same text, cut where the look changes.
    std::vector<rtf::TTextRun> runs;
    if (!rtf::ReadRuns(doc, runs)) throw std::logic_error("runs refused a document the text reader took");
    AnsiString joined;
    for (const rtf::TTextRun& r : runs) joined += r.Text;
    if (joined != text) throw std::logic_error("the runs' text differs from the plain text");
    // The writer keeps lines, tabs and printable text; what it drops never comes back.
    AnsiString again;
    if (!rtf::ReadPlainText(rtf::WritePlainText(text), again))
        throw std::logic_error("a written document does not read as RTF");
    AnsiString twice;
    rtf::ReadPlainText(rtf::WritePlainText(again), twice);
    if (twice != again) throw std::logic_error("writing and reading again changed the text");
    return 0;
}
