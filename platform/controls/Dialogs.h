#pragma once
// Message dialogs and file dialogs. Message boxes go through the dialog service of
// platform/system/Windows.h, file dialogs through the file-dialog service here; the
// application installs the Qt ones, tests install scripted ones.
#include "platform/controls/Controls.h"
#include "platform/system/Windows.h"

// ---- Message dialogs ----------------------------------------------------------------------
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll,
                  mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TFlagSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Shows Msg with an OK button, captioned with the application title.
void ShowMessage(const AnsiString& Msg);
// Returns the mrXxx of the button chosen. Every requested button shows, in the order of
// TMsgDlgBtn; Enter answers OK, or Yes, or Retry; Escape and the close box answer Cancel,
// or OK, and do nothing in a box with neither.
int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

// The Qt message box with Korean button texts ("예(&Y)", "아니오(&N)", "확인", "취소"); a
// button's letter alone presses it, Enter the default; Escape and the close box answer Cancel,
// or OK in a box of OK alone, and do nothing in the others (Yes/No, Abort/Retry/Ignore), as
// the system's boxes; installed by TApplication::Initialize. Returns IDYES, IDNO, IDOK,
// IDCANCEL...
class TQtDialogService : public IDialogService {
public:
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override;
    int ButtonBox(const AnsiString& text, const AnsiString& caption, unsigned flags,
                  const std::vector<TBoxButton>& buttons, int defaultId, int cancelId) override;
};
// The buttons of a message box for the MB_ flags, in order: text (CP949) and the IDxxx it
// returns ("예(&Y)" IDYES, "아니오(&N)" IDNO, "확인" IDOK, "취소" IDCANCEL, ...).
using TMessageBoxButton = TBoxButton;
std::vector<TMessageBoxButton> MessageBoxButtons(unsigned flags);
// The buttons MessageDlg shows for the set, in the order of TMsgDlgBtn, answering their
// modal results: those of the boxes, then "모두(&L)" mrAll, "모두 아니오(&O)" mrNoToAll,
// "모두 예(&A)" mrYesToAll, and "도움말(&H)", which answers nothing (there is no help file).
std::vector<TMessageBoxButton> MessageDlgButtons(TMsgDlgButtons Buttons);
// The caption MessageDlg gives each kind ("Confirm", "Error"; none for mtCustom).
AnsiString MessageDlgCaption(TMsgDlgType t);
// What the open dialog says of a name typed that names no file (the name as typed).
AnsiString FileNotFoundText(const AnsiString& name);
// What it says of a name typed into a folder that is not there (the folder as typed).
AnsiString FolderNotFoundText(const AnsiString& folder);

// The system's default sound (MessageBeep(MB_OK)). A handler set for tests is called in its
// place; nullptr brings the real sound back.
void MessageBeep(unsigned Type);
void SetMessageBeepHandler(std::function<void(unsigned Type)> Handler);

// ---- File dialogs -------------------------------------------------------------------------
enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
    ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
    ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
    ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
    ofEnableIncludeNotify, ofEnableSizing
};
using TOpenOptions = TFlagSet<TOpenOption>;

// What a file dialog asks; the service fills FileName/Files and answers true when the
// user chose.
struct TFileDialogRequest {
    bool Save = false;
    AnsiString Title;
    AnsiString Filter;  // "Excel 파일 (*.xls)|*.xls|모든 파일 (*.*)|*.*"
    int FilterIndex = 1;  // 1-based, as the class library counts
    AnsiString InitialDir;
    AnsiString DefaultExt;
    TOpenOptions Options;
    AnsiString FileName;  // in: proposed name; out: chosen name (CP949)
    std::vector<AnsiString> Files;  // out: every chosen name
};

// A file's size as the file list of a Korean desktop writes it: whole kilobytes rounded up,
// digits grouped by thousands ("0KB", "6KB", "1,234KB").
AnsiString FileSizeText(Int64 Bytes);

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    virtual bool Execute(TFileDialogRequest& request) = 0;
};
IFileDialogService& FileDialogs();
// Installs a service and returns the previous one (nullptr restores the Qt dialogs).
IFileDialogService* SetFileDialogService(IFileDialogService* s);

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;
    AnsiString ClassName() const override { return "TOpenDialog"; }
    virtual bool Execute();
    AnsiString FileName;
    AnsiString Filter;
    int FilterIndex = 1;
    AnsiString InitialDir;
    AnsiString DefaultExt;
    AnsiString Title;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    TStrings* Files() const { return files_.get(); }
    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

protected:
    bool DoExecute(bool save);

private:
    std::unique_ptr<TStringList> files_;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    AnsiString ClassName() const override { return "TSaveDialog"; }
    bool Execute() override;
};

// Splits a filter "Desc|*.a;*.b|Desc2|*.c" into (description, patterns) pairs.
std::vector<std::pair<AnsiString, AnsiString>> ParseDialogFilter(const AnsiString& Filter);
