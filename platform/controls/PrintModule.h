#pragma once
// The printer's side in the toolkit's print support lives in a module of its own, loaded when
// the program first makes a printer or asks for one: a process that never prints (a grid
// import, most starts) never maps the print-support library and never pays its symbol
// lookups. The jobs themselves draw through the canvas on the printer's paint device, which
// needs nothing of that library. Both sides include this header and are built by one
// compiler, so plain C++ and toolkit types cross between them.
#include <functional>
#include <string>

class QPaintDevice;
class QPrinter;
class QString;

struct TPrintModule {
    // Whether the system has a default printer.
    bool (*DefaultPrinterExists)();
    // A printer at high resolution on A4: the system's default one, or a plain one when there
    // is none. Freed with FreePrinter.
    QPrinter* (*NewPrinter)();
    void (*FreePrinter)(QPrinter* Printer);
    QPaintDevice* (*Device)(QPrinter* Printer);
    bool (*Landscape)(QPrinter* Printer);
    void (*SetLandscape)(QPrinter* Printer, bool Landscape);
    // Output to a PDF file (a native path) at Dpi, the page being the printable area; or to
    // the system's printer.
    void (*ToPdf)(QPrinter* Printer, const std::string& File, int Dpi);
    void (*ToSystem)(QPrinter* Printer);
    void (*SetDocName)(QPrinter* Printer, const QString& Name);
    int (*Resolution)(QPrinter* Printer);
    void (*Abort)(QPrinter* Printer);
    void (*NewPage)(QPrinter* Printer);
    // The printable area in device pixels, rounded.
    void (*PageSize)(QPrinter* Printer, int& Width, int& Height);

    // A preview window over its own printer (A4 at Dpi, the page the printable area): Show
    // makes the window anew with its caption and orientation, Paint drawing the job on the
    // printer it is given; Exec runs it modal and then frees the window.
    struct TPreview;
    TPreview* (*NewPreview)(int Dpi);
    void (*FreePreview)(TPreview* Preview);
    void (*ShowPreview)(TPreview* Preview, const QString& Caption, bool Landscape,
                        std::function<void(QPrinter*)> Paint);
    void (*ExecPreview)(TPreview* Preview);
    void (*ClosePreview)(TPreview* Preview);
    int (*PreviewPages)(TPreview* Preview);
};

// The module's one entry, looked up by this name.
#define ZV_PRINT_MODULE_ENTRY "ZvPrintModule"
extern "C" const TPrintModule* ZvPrintModule();
