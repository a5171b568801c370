#!/usr/bin/python3
"""Reads the grid's stored settings as another program would: the INI file with the column
widths and order ([grid]) and the print settings ([Print]) through configparser, and the
visual-properties file as bytes. Prints what it found; exits non-zero when the files break the
expected layout. Texts are code page 949, as the program writes them."""
import configparser
import sys

PRINT_KEYS = """ColumnSpacing RowSpacing TitleSpacing FixedHeight FixedWidth Centered NoAutoSize
UseFixedHeight UseFixedWidth RepeatFixedRows RepeatFixedCols UseDisplFont UseDefOrientation
Borders BorderStyle Date PageNr Title Time DateFormat TitleText FooterSize HeaderSize LeftSize
RightSize FitToPage FontName FontSize FontStyle FontColor HeaderFontName HeaderFontSize
HeaderFontStyle HeaderFontColor FooterFontName FooterFontSize FooterFontStyle FooterFontColor
PageNumSep PageSuffix PagePrefix Orientation TitleLines""".split()

FONT = ["Color", "Style", "Size", "Name"]
VISUAL_NAMES = (
    "Color HintColor SelectionColor SelectionColorTo SelectionTextColor URLColor URLShow "
    "ScrollColor ActiveRowColor ActiveRowShow ActiveCellShow".split()
    + ["Font." + f for f in FONT]
    + ["ActiveCellColor", "ActiveCellColorTo"]
    + ["ActiveCellFont." + f for f in FONT]
    + ["FixedFont." + f for f in FONT]
    + ["Balloon.BackgroundColor", "Balloon.TextColor", "Balloon.Transparency",
       "Bands.PrimaryColor", "Bands.SecondaryColor", "Bands.Active",
       "SortSettings.IndexColor", "FloatingFooter.Color"]
    + ["ControlLook." + n for n in "CheckSize Color CommentColor ControlStyle FixedGradientFrom "
       "FixedGradientTo RadioSize FlatButton ProgressBorderColor ProgressXP".split()]
    + ["Look", "SearchFooter.Color", "SearchFooter.ColorTo"]
    + ["Grouping." + n for n in "HeaderColor HeaderColorTo HeaderTextColor HeaderUnderline "
       "HeaderLineColor HeaderLineWidth SummaryColor SummaryColorTo SummaryTextColor SummaryLine "
       "SummaryLineColor SummaryLineWidth".split()]
    + ["GridLineColor"]
    + ["BackGround." + n for n in "Top Left Display Cells Color ColorTo".split()]
)


def fail(message):
    sys.stdout.buffer.write(("FAIL " + message + "\n").encode("cp949"))
    sys.exit(1)


def main(ini_path, visual_path):
    out = []
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str  # keep the keys' spelling
    with open(ini_path, encoding="cp949", newline="") as f:
        ini.read_file(f)
    grid = ini["grid"]
    n = 0
    while "Col%d" % n in grid:
        n += 1
    out.append("sizes " + " ".join(grid["Col%d" % i] for i in range(n)))
    out.append("positions " + " ".join(grid["Pos%d" % i] for i in range(n)))
    printing = ini["Print"]
    if list(printing.keys()) != PRINT_KEYS:
        fail("print keys %r" % list(printing.keys()))
    out.append("print %d keys in order; Centered=%s TitleText=%s TitleLines=%s FontStyle=%s" % (
        len(PRINT_KEYS), printing["Centered"], printing["TitleText"],
        printing["TitleLines"].replace("\\n", "|"), printing["FontStyle"]))

    data = open(visual_path, "rb").read()
    if not data.endswith(b"\r\n"):
        fail("visual file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if any(b"\n" in line or b"\r" in line for line in lines):
        fail("a line break other than CR LF")
    names = [line.split(b"=", 1)[0].decode("ascii") for line in lines]
    if names != VISUAL_NAMES:
        fail("visual names %r" % names)
    values = dict(line.decode("cp949").split("=", 1) for line in lines)
    out.append("visual %d lines in order, CR LF; Color=%s Font.Name=%s Look=%s" % (
        len(lines), values["Color"], values["Font.Name"], values["Look"]))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("cp949"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
