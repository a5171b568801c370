#pragma once
// The clipboard, behind a replaceable service: plain text (CP949), a picture (CF_BITMAP,
// carried as the bytes of a BMP file) and custom formats registered by name
// ("ZIzeDavudaVeda Cells").
//
// On X11 two formats also travel under the names other programs use: "HTML Format" (the
// fragment header and UTF-8 HTML) is offered as text/html with the HTML between StartHTML
// and EndHTML, and "Rich Text Format" as text/rtf; another program's text/html reads back
// as "HTML Format" with a header made for it.
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

class IClipboardService {
public:
    virtual ~IClipboardService() = default;
    virtual bool HasText() = 0;
    virtual AnsiString GetText() = 0;  // CP949
    virtual void SetText(const AnsiString& s) = 0;
    virtual bool HasFormat(const AnsiString& name) = 0;
    virtual std::vector<Byte> GetData(const AnsiString& name) = 0;
    // Puts several formats at once (text and a custom format side by side); an empty
    // name means the text format.
    virtual void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) = 0;
    // Adds formats to what the clipboard holds, replacing only those of the same names.
    virtual void AddData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) = 0;
    virtual void Clear() = 0;
};

// The service in force: the Qt clipboard unless one was installed.
IClipboardService& ClipboardService();
IClipboardService* SetClipboardService(IClipboardService* s);  // nullptr restores Qt's

// A clipboard kept in memory (tests, and programs without a display).
class TMemoryClipboardService : public IClipboardService {
public:
    bool HasText() override;
    AnsiString GetText() override;
    void SetText(const AnsiString& s) override;
    bool HasFormat(const AnsiString& name) override;
    std::vector<Byte> GetData(const AnsiString& name) override;
    void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override;
    void AddData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override;
    void Clear() override;

private:
    std::vector<std::pair<AnsiString, std::vector<Byte>>> items_;
};

// A clipboard kept in memory that is the service in force for its life; the service before
// it comes back afterwards.
class TMemoryClipboardScope : public TMemoryClipboardService {
public:
    TMemoryClipboardScope() : previous_(SetClipboardService(this)) {}
    ~TMemoryClipboardScope() override { SetClipboardService(previous_); }
    TMemoryClipboardScope(const TMemoryClipboardScope&) = delete;
    TMemoryClipboardScope& operator=(const TMemoryClipboardScope&) = delete;

private:
    IClipboardService* previous_;
};

// "HTML Format" bytes for UTF-8 HTML: the header with its offsets, then the HTML; the
// fragment is the body's content (the whole text when it has no body).
std::vector<Byte> HtmlClipboardFragment(const std::string& Utf8Html);
// The HTML between StartHTML and EndHTML of "HTML Format" bytes; bytes without a usable
// header are taken whole.
std::string HtmlOfClipboardFragment(const std::vector<Byte>& Fragment);

// Clipboard format numbers: CF_TEXT and the ones RegisterClipboardFormat gives out.
// CF_UNICODETEXT's data are UTF-16LE units (read without a terminating zero, written up to the
// first zero unit); it and CF_TEXT are one text, each read as the other converted.
using TClipboardFormat = unsigned;
enum : TClipboardFormat { CF_TEXT = 1, CF_OEMTEXT = 7, CF_UNICODETEXT = 13,
                          CF_HDROP = 15 };
// A number for a format name, the same for the same name (case-insensitive), from 0xC000.
TClipboardFormat RegisterClipboardFormat(const AnsiString& name);
AnsiString ClipboardFormatName(TClipboardFormat f);

class TClipboard : public TPersistent {
public:
    AnsiString ClassName() const override { return "TClipboard"; }
    // A bitmap or a picture goes on the clipboard as CF_BITMAP; other objects put
    // themselves there (AssignTo) or raise EConvertError.
    void Assign(TPersistent* Source) override;
    AnsiString AsText();
    void SetAsText(const AnsiString& s);
    bool HasFormat(TClipboardFormat f);
    std::vector<Byte> GetAsHandle(TClipboardFormat f);
    void SetAsHandle(TClipboardFormat f, const std::vector<Byte>& data);
    // Between Open and Close, SetAsText/SetAsHandle collect formats and Close puts them
    // on the clipboard together.
    void Open();
    void Close();
    void Clear();

private:
    int openCount_ = 0;
    std::vector<std::pair<AnsiString, std::vector<Byte>>> pending_;
};

TClipboard* Clipboard();

// The raw calls. Between OpenClipboard and CloseClipboard, SetClipboardData adds one format
// to what the clipboard already holds (the others stay); EmptyClipboard first drops them
// all. Only one opener at a time: a second OpenClipboard fails until CloseClipboard.
// SetClipboardData and EmptyClipboard fail when the clipboard is not open.
bool OpenClipboard(HWND Owner);
bool EmptyClipboard();
bool SetClipboardData(TClipboardFormat Format, const std::vector<Byte>& Data);
bool CloseClipboard();
bool IsClipboardFormatAvailable(TClipboardFormat Format);
// Empty when the format is not there.
std::vector<Byte> GetClipboardData(TClipboardFormat Format);
