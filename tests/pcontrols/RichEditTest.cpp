// The rich edit's RTF reading and writing, and what LibreOffice makes of both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fuzz/FuzzEntries.h"
#include "platform/classes/Classes.h"
#include "platform/controls/RichEdit.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/TestSupport.h"

namespace {

AnsiString Plain(const AnsiString& rtf) {
    AnsiString text;
    EXPECT_TRUE(rtf::ReadPlainText(rtf, text)) << rtf;
    return text;
}

TEST(RichEdit, ReadsThePlainTextOfDocuments) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 abc}", "abc"},
        {"  {\\rtf1\\ansi a{\\b b}c\\par d}", "abc\r\nd"},
        {"{\\rtf1 a\\line b\\tab c\\cell d\\row}", "a\r\nb\tc\td\r\n"},
        {"{\\rtf1 \\\\ \\{ \\} \\~x\\-y}", "\\ { }  xy"},
        // Code page 949 bytes, split or not by line breaks of the document.
        {"{\\rtf1\\ansi\\ansicpg949 \\'b0\\'a1\r\n\\'b3\\'aa}", "가나"},
        // \uN with its fallback skipped, whatever the fallback's length; negative numbers.
        {"{\\rtf1\\ansi\\ansicpg1252\\uc1 \\u44032\\'3f\\u45208?}", "가나"},
        {"{\\rtf1\\uc2\\u-21504\\'b0\\'a1z}", "가z"},
        {"{\\rtf1{\\uc2 \\u44032\\'b0\\'a1}\\u45208?}", "가나"},  // uc ends with its group
        // A font of the Korean charset makes its \'hh bytes code page 949.
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset129 Gulim;}}"
         "\\f0 \\'b1\\f1 \\'b0\\'a1}",
         "±가"},
        // Destinations give no text; a field shows its result.
        {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}{\\colortbl;\\red0;}"
         "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}.}",
         "link."},
        {"{\\rtf1 a\\bin3 }}}b}", "ab"},
        {"{\\rtf1 cut short", "cut short"},
        {"{\\rtf1 a}tail", "a"},
        {"{\\rtf1 \\'zz\\'4", "zz4"},  // a broken \' escape is dropped alone
    };
    for (const Case& k : cases) EXPECT_EQ(Plain(k.rtf), AnsiString(k.text)) << k.rtf;
    AnsiString text = "kept";
    EXPECT_FALSE(rtf::ReadPlainText("plain text", text));
    EXPECT_FALSE(rtf::ReadPlainText("", text));
    EXPECT_EQ(text, "kept");
}

TEST(RichEdit, DeepNestingIsSkippedNotRecursed) {
    const int deep = 200000;
    AnsiString rtf = "{\\rtf1 a";
    rtf += AnsiString(deep, '{') + "lost" + AnsiString(deep, '}') + "b";
    rtf += AnsiString(10, '{') + "kept" + AnsiString(10, '}') + "}";
    EXPECT_EQ(Plain(rtf), "abkept");
    // Groups that never close stay skipped to the end.
    EXPECT_EQ(Plain("{\\rtf1 x" + AnsiString(deep, '{') + "y"), "x");
}

TEST(RichEdit, WrittenDocumentsReadBack) {
    const AnsiString texts[] = {
        "가나다\r\nabc", "{braces} and \\back\\slashes\tand tabs", "한 줄\r\n\r\n빈 줄 뒤", "",
    };
    for (const AnsiString& t : texts) {
        const AnsiString doc = rtf::WritePlainText(t);
        EXPECT_NE(doc.find("\\ansicpg949"), AnsiString::npos);
        EXPECT_EQ(Plain(doc), t) << doc;
    }
}

TEST(RichEdit, KeepsTheDocumentItReadUntilTheTextChanges) {
    TRichEdit edit(nullptr);
    const AnsiString doc = "{\\rtf1\\ansi{\\b 굵은} 글자\\par 둘째}";
    TStringStream in(doc);
    edit.LoadFromStream(&in);
    EXPECT_EQ(edit.Lines()->Count(), 2);
    EXPECT_EQ(edit.Lines()->Get(0), "굵은 글자");
    TStringStream same;
    edit.SaveToStream(&same);
    EXPECT_EQ(same.DataString(), doc);

    edit.Lines()->Put(1, "바뀐 줄");
    TStringStream changed;
    edit.SaveToStream(&changed);
    EXPECT_EQ(Plain(changed.DataString()), "굵은 글자\r\n바뀐 줄");

    TStringStream plain("not a document");
    edit.LoadFromStream(&plain);
    EXPECT_EQ(edit.Lines()->Get(0), "not a document");
    edit.Clear();
    TStringStream empty;
    edit.SaveToStream(&empty);
    EXPECT_EQ(empty.DataString(), "");
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const char* const Soffice = "/usr/bin/soffice";

std::string Convert(const zvtest::TTempDir& dir, const std::string& args) {
    const zvtest::TRun r = zvtest::RunCommand(std::string(Soffice) + " -env:UserInstallation=file://" +
                                              dir.Path() + "/profile --headless " + args +
                                              " --outdir " + dir.Path() + "/out 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    return r.Output;
}

// Calc's RTF import reads the Korean lines we write as the same lines.
TEST(RichEdit, LibreOfficeCalcReadsWrittenKoreanLines) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    zvtest::TTempDir dir;
    const AnsiString lines = "국어 성적표\r\n김철수\r\n영희 {중간} 90";
    std::ofstream(dir.File("grades.rtf"), std::ios::binary) << rtf::WritePlainText(lines);
    const std::string out = Convert(dir, "--infilter=\"Rich Text Format (StarCalc)\" --convert-to "
                                         "\"csv:Text - txt - csv (StarCalc):44,34,76\" " +
                                         dir.File("grades.rtf"));
    std::string csv = ReadFile(dir.File("out/grades.csv"));
    ASSERT_FALSE(csv.empty()) << out;
    // One cell a line; Calc quotes none of them, and ends each with LF.
    std::string expected = cp949::ToUtf8("국어 성적표\n김철수\n영희 {중간} 90\n");
    EXPECT_EQ(csv, expected);
}

// What Writer saves as RTF reads back as the text it was given.
TEST(RichEdit, ReadsWhatLibreOfficeWriterWrites) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    if (::access("/usr/lib/libreoffice/program/libswlo.so", R_OK) != 0)
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    zvtest::TTempDir dir;
    const AnsiString lines = "학년 반 번호\r\n1학년 3반 가나다\r\nplain ASCII {x} \\ y";
    std::ofstream(dir.File("note.txt"), std::ios::binary) << cp949::ToUtf8(lines) << "\n";
    const std::string out =
        Convert(dir, "--infilter=\"Text (encoded):UTF8\" --convert-to rtf " + dir.File("note.txt"));
    const std::string doc = ReadFile(dir.File("out/note.rtf"));
    ASSERT_FALSE(doc.empty()) << out;
    AnsiString text;
    ASSERT_TRUE(rtf::ReadPlainText(doc, text));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, lines);
}

TEST(RichEdit, FuzzCorpusReplays) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-rtf", ZvFuzzRtfInput), 3);
}

}  // namespace
