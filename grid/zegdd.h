#pragma once
// The grid set's drag-and-drop layer: a drop target that reads what is offered through a format
// reader and turns a drop into one of four calls (text, rich text, files, a grid column), a drop
// source, the data object of a drag with its format enumerator, and the two functions that run
// a drag. Points are screen coordinates.
//
// Formats: CF_TEXT (zero-terminated CP949 text), CF_UNICODETEXT (offered by our drags only),
// "Rich Text Format" (zero-terminated rich-text source), "Grid Column" (a 4-byte column index),
// CF_HDROP (dropped files; taken by the target only).
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/controls/Controls.h"
#include "platform/controls/DragDrop.h"

namespace zegdd {

// Process-wide: drops take rich text (set through any grid's DragDropSettings.OleDropRTF).
void SetRTFAware(bool On);
bool RTFAware();
// The ids of "Rich Text Format" and "Grid Column", registered by name.
TClipboardFormat CF_RTF();
TClipboardFormat CF_GRIDCOL();

}  // namespace zegdd

enum TDropFormat { dfText = 1, dfFile = 2, dfCol = 4, dfRTF = 8 };
using TDropFormats = int;  // a set of TDropFormat bits

// DROPEFFECT_MOVE when Ctrl is up and the allowed effects contain a move, else DROPEFFECT_COPY.
DWORD StandardEffect(TShiftState Shift, DWORD Allowed);
TShiftState KeyStateToShift(DWORD KeyState);

// Reads an offered data object; blocks are read within their size.
class TEnumFormats {
public:
    explicit TEnumFormats(std::shared_ptr<IDataObject> Data);
    void SetDataObject(std::shared_ptr<IDataObject> Data);
    bool Reset();
    bool Next();
    // Leaves the entry with that format current for the reads below.
    bool HasFormat(TClipboardFormat Cf);
    // The current entry's data for these media, nullptr on any failure; the caller frees it.
    HGLOBAL Handle(DWORD Tymed);
    HGLOBAL GlobalHandle() { return Handle(TYMED_HGLOBAL); }
    // The first 4 bytes as an integer; -1 when absent or the block is shorter.
    int SomeInt(TClipboardFormat Cf);
    // Up to the first zero byte or the block's end; empty when absent.
    AnsiString SomeText(TClipboardFormat Cf);
    // The dropped files; true when at least one name was read.
    bool SomeFiles(TStringList& List);
    int Col() { return SomeInt(zegdd::CF_GRIDCOL()); }
    AnsiString RTF() { return SomeText(zegdd::CF_RTF()); }
    AnsiString Text() { return SomeText(CF_TEXT); }
    bool HasText() { return HasFormat(CF_TEXT); }
    bool HasRTF() { return HasFormat(zegdd::CF_RTF()); }
    // A column block too short to hold an index counts as absent.
    bool HasCol() { return HasFormat(zegdd::CF_GRIDCOL()) && Col() >= 0; }
    bool HasFile() { return HasFormat(CF_HDROP); }
    const FORMATETC& Current() const { return current_; }
    bool Valid() const { return valid_; }
    int Steps() const { return steps_; }

private:
    std::vector<Byte> Block(TClipboardFormat Cf, bool& Found);
    std::shared_ptr<IDataObject> data_;
    std::shared_ptr<IEnumFORMATETC> enum_;
    FORMATETC current_{};
    bool valid_ = false;
    int steps_ = 0;
};

class TZEGDropTarget : public IDropTarget {
public:
    bool AcceptText = true;
    bool AcceptFiles = true;
    bool AcceptCols = false;
    bool Accepted() const { return accepted_; }
    TDropFormats Formats() const { return formats_; }

    HRESULT DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt, DWORD& Effect) override;
    HRESULT DragOver(DWORD KeyState, TPoint Pt, DWORD& Effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt, DWORD& Effect) override;

    virtual void DropText(TPoint Pt, const AnsiString& Text) {}
    virtual void DropCol(TPoint Pt, int Col) {}
    virtual void DropRTF(TPoint Pt, const AnsiString& RTF) {}
    virtual void DropFiles(TPoint Pt, TStrings* Files) {}
    virtual void DragMouseMove(TPoint Pt, bool& Allow, TDropFormats Formats) {}
    virtual void DragMouseEnter() {}
    virtual void DragMouseLeave() {}

private:
    bool accepted_ = false;
    TDropFormats formats_ = 0;
};

class TZEGDropSource : public IDropSource {
public:
    HRESULT QueryContinueDrag(bool EscapePressed, DWORD KeyState) override;
    HRESULT GiveFeedback(DWORD Effect) override;
    bool LastFeedbackNone() const { return lastNone_; }
    virtual void CurrentEffect(DWORD Effect) {}
    virtual void QueryDrag() {}

private:
    bool lastNone_ = false;
};

// The data of a drag from a grid: text and rich text, or a column (index not -1).
class TSourceDataObject : public TReadOnlyDataObject {
public:
    TSourceDataObject(const AnsiString& Text, int Col, const AnsiString& RTF)
        : text_(Text), rtf_(RTF), col_(Col) {}
    HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
    HRESULT QueryGetData(const FORMATETC& Format) override;
    HRESULT EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) override;

private:
    AnsiString text_, rtf_;
    int col_;
};

// CF_TEXT, CF_UNICODETEXT, "Rich Text Format", and "Grid Column" with HasCol.
class TSourceEnumFormatEtc : public TFormatListEnum {
public:
    explicit TSourceEnumFormatEtc(bool HasCol, std::size_t Pos = 0) : TFormatListEnum(Entries(HasCol), Pos) {}
    static std::vector<FORMATETC> Entries(bool HasCol);
};

// Both return DoDragDrop's result, except DRAGDROP_S_CANCEL when the source's last feedback
// carried no effect (the grid then removes and clears nothing).
HRESULT StartTextDoDragDrop(const std::shared_ptr<TZEGDropSource>& Source, const AnsiString& Text,
                            const AnsiString& RTF, DWORD& Effect, DWORD Allowed);
HRESULT StartColDoDragDrop(const std::shared_ptr<TZEGDropSource>& Source, int Col, DWORD Allowed, DWORD& Effect);
