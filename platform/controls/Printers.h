#pragma once
// The printer: a print job drawn through a canvas, page by page. Output goes to the
// system's default printer, or to a PDF file when one is named (headless printing, and
// what the tests read back). The one unit with Qt's print support, which it reaches through
// the print module (PrintModule.h), loaded with the first printer.
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/graphics/Gdi.h"

class QPrinter;

ZV_DECLARE_EXCEPTION(EPrinter, Exception);

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
public:
    TPrinter();
    // Prints on a printer that belongs to someone else (a preview's), never owning it.
    explicit TPrinter(QPrinter* external);
    ~TPrinter() override;
    AnsiString ClassName() const override { return "TPrinter"; }

    // Raises EPrinter before anything is drawn when there is nowhere to print, or when a
    // job is already running.
    void BeginDoc();
    void EndDoc();
    // Ends the job with nothing sent: a PDF being written is removed.
    void Abort();
    void NewPage();

    // The job's canvas: device pixels at the printer's resolution while printing.
    TCanvas* Canvas();
    HDC Handle() { return Canvas(); }
    // The printable area in device pixels.
    int PageWidth();
    int PageHeight();
    int PageNumber() const { return pageNumber_; }
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }

    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation v);  // raises EPrinter while printing
    AnsiString Title() const { return title_; }
    void SetTitle(const AnsiString& v) { title_ = v; }
    // A PDF file to print to instead of the system printer; empty for the printer.
    AnsiString OutputFileName() const { return outputFileName_; }
    void SetOutputFileName(const AnsiString& v);

    // ---- Qt bridge (platform code only) ----
    QPrinter* QtPrinter() { return printer_; }

private:
    class TPrinterCanvas;
    void CheckPrinting(bool printing) const;

    QPrinter* printer_ = nullptr;
    QPrinter* owned_ = nullptr;  // made by the print module and freed through it
    std::unique_ptr<TPrinterCanvas> canvas_;
    AnsiString title_;
    AnsiString outputFileName_;
    bool printing_ = false;
    bool aborted_ = false;
    int pageNumber_ = 0;
};

// The printer jobs go to; SetPrinter puts another in its place (a preview does while it
// draws) and returns the one it replaced; nullptr puts the default back.
// Whether the system has a default printer to send jobs to (none without the print module).
bool SystemPrinterExists();
// Where the program looks for the print module (ModulePlaces). Without the module a printer
// raises EPrinter, saying why.
std::vector<AnsiString> PrintModulePlaces();
TPrinter* Printer();
TPrinter* SetPrinter(TPrinter* p);

// A preview window over a print routine: the routine draws its job on Printer()
// (BeginDoc … EndDoc) and the window shows exactly those pages; its buttons print them or
// save a PDF.
class TPrintPreviewDialog : public TObject {
public:
    TPrintPreviewDialog();
    ~TPrintPreviewDialog() override;
    AnsiString ClassName() const override { return "TPrintPreviewDialog"; }

    std::function<void()> OnPrint;
    AnsiString Caption = "Print preview";
    TPrinterOrientation Orientation = poPortrait;

    // Modal; false when the routine raised (its message is in LastError).
    bool Execute();
    // Shown without waiting, as a test or a program that keeps working looks at it.
    void Show();
    void Close();
    int PageCount() const;
    AnsiString LastError() const { return lastError_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    AnsiString lastError_;
};
