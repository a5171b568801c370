// GetFileVersion on small program files built here: a sound one, then the same file with
// one field damaged at a time, and every truncation of it.
#include <gtest/gtest.h>

#include "platform/system/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::TTempProgramFolder;

// A program file in memory and the places in it that tests damage. The offsets count from the
// start of Bytes, not from the section or the resource tree, so a patch needs no further
// arithmetic.
struct TPeImage {
    std::string Bytes;
    // Offsets of the fields the damage cases patch.
    std::size_t PeOffsetField, Signature, Magic, DirectoryCount, ResourceRva, SectionRawPointer;
    std::size_t RootIdCount, VersionEntryName, VersionEntryData, NameEntryData, DataEntryRva,
        DataEntrySize, VersionLength, ValueLength, Key, FixedSignature;
};

// Overwrites two bytes at a position, low byte first, and grows the string with zeros when it is
// too short.
void Put16(std::string& b, std::size_t at, unsigned v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}
// Low half first: 0xFEEF04BD is stored as BD 04 EF FE.
void Put32(std::string& b, std::size_t at, DWORD v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// One section ".rsrc" holding a resource tree with a named entry and an icon type before
// the version type, so the search must skip entries.
TPeImage BuildPe(bool pe32plus, TFileVersion fileVersion) {
    TPeImage img;
    std::string& b = img.Bytes;
    // The headers take exactly 0x200 bytes, which is the raw offset the section's data is appended
    // at. Fields not written below stay zero.
    b.assign(0x200, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    img.PeOffsetField = 0x3C;
    Put32(b, 0x3C, 0x40);
    img.Signature = 0x40;
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::size_t coff = 0x44;
    // The fixed part plus 16 directories of 8 bytes: 240 for PE32+, 224 for PE32. The section
    // table starts right after, so the 112 and 96 must match those used for dirs.
    const unsigned optionalSize = pe32plus ? 112 + 16 * 8 : 96 + 16 * 8;
    Put16(b, coff, pe32plus ? 0x8664 : 0x14C);
    Put16(b, coff + 2, 1);
    Put16(b, coff + 16, optionalSize);
    const std::size_t opt = coff + 20;
    img.Magic = opt;
    Put16(b, opt, pe32plus ? 0x20B : 0x10B);
    img.DirectoryCount = opt + (pe32plus ? 108 : 92);
    Put32(b, img.DirectoryCount, 16);
    const std::size_t dirs = opt + (pe32plus ? 112 : 96);
    // Resources are the third directory, index 2, with 8 bytes to each.
    img.ResourceRva = dirs + 2 * 8;

    // A reader turns an address in the section into a file offset by taking off rva and adding
    // raw: 0x1088 is byte 0x288.
    const DWORD rva = 0x1000, raw = 0x200;
    const std::size_t section = opt + optionalSize;
    b.replace(section, 8, std::string(".rsrc\0\0\0", 8));
    img.SectionRawPointer = section + 20;

    // The tree, at offsets relative to its start.
    std::string t(0x200, '\0');
    // A directory is a 16-byte header ending in its two counts, then 8-byte entries with the named
    // ones first: here they sit at 16, 24 and 32.
    Put16(t, 12, 1);  // one named entry
    Put16(t, 14, 2);  // two id entries
    img.RootIdCount = raw + 14;
    // The high bit marks the rest as an offset in the tree: to a name in an entry's first half, to
    // a subdirectory in its second. The named entry and the icon type both lead to the empty
    // directory at 0x30.
    Put32(t, 16, 0x80000000u | 0x1F0);  // the name points at a counted string
    Put32(t, 20, 0x80000000u | 0x30);
    Put32(t, 24, 3);  // RT_ICON
    Put32(t, 28, 0x80000000u | 0x30);
    img.VersionEntryName = raw + 32;
    img.VersionEntryData = raw + 36;
    Put32(t, 32, 16);  // RT_VERSION
    Put32(t, 36, 0x80000000u | 0x48);
    // 0x30: an icon directory with no entries.
    // 0x48: names of the version type: id 1.
    Put16(t, 0x48 + 14, 1);
    Put32(t, 0x48 + 16, 1);
    img.NameEntryData = raw + 0x48 + 20;
    Put32(t, 0x48 + 20, 0x80000000u | 0x60);
    // 0x60: languages: 0x412, a leaf.
    Put16(t, 0x60 + 14, 1);
    Put32(t, 0x60 + 16, 0x412);
    // Without the high bit 0x78 is a data entry, so the descent through type, name and language
    // ends here.
    Put32(t, 0x60 + 20, 0x78);
    // 0x78: the data entry.
    const std::size_t info = 0x88;
    img.DataEntryRva = raw + 0x78;
    img.DataEntrySize = raw + 0x7C;
    // An address in the loaded image, unlike the tree-relative offsets above: 0x1000 + 0x88 =
    // 0x1088.
    Put32(t, 0x78, rva + info);
    Put32(t, 0x7C, 92);
    // 0x88: VS_VERSIONINFO with its fixed part.
    img.VersionLength = raw + info;
    img.ValueLength = raw + info + 2;
    img.Key = raw + info + 6;
    Put16(t, info, 92);
    Put16(t, info + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    // sizeof key counts the closing zero: 16 characters of two bytes from offset 6 end at 38, and
    // the next multiple of four, 40, is where the fixed part starts. With its 52 bytes the block
    // comes to 92.
    for (std::size_t i = 0; i < sizeof key; ++i) Put16(t, info + 6 + 2 * i, Byte(key[i]));
    const std::size_t fixed = info + 40;
    img.FixedSignature = raw + fixed;
    Put32(t, fixed, 0xFEEF04BDu);
    Put32(t, fixed + 4, 0x10000);
    Put32(t, fixed + 8, DWORD(fileVersion.Major) << 16 | fileVersion.Minor);
    Put32(t, fixed + 12, DWORD(fileVersion.Release) << 16 | fileVersion.Build);
    Put32(t, fixed + 16, 0x00090009);  // product version 9.9.9.9: must not be taken
    Put32(t, fixed + 20, 0x00090009);

    // The sizes come from the finished tree, so these fields are written after it.
    Put32(b, img.ResourceRva, rva);
    Put32(b, img.ResourceRva + 4, DWORD(t.size()));
    Put32(b, section + 8, DWORD(t.size()));
    Put32(b, section + 12, rva);
    Put32(b, section + 16, DWORD(t.size()));
    Put32(b, section + 20, raw);
    b += t;
    return img;
}

class FileVersionTest : public ::testing::Test {
protected:
    // Replaces the same prog.exe on every call, so one test can try many images in turn.
    bool Read(const std::string& bytes, TFileVersion& v) {
        dir.Write("prog.exe", bytes);
        return GetFileVersion("prog.exe", v);
    }
    TTempProgramFolder dir;
};

TEST_F(FileVersionTest, ReadsTheFileVersionOfBothHeaderKinds) {
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        TFileVersion v;
        ASSERT_TRUE(Read(BuildPe(plus, {1, 2, 3, 4}).Bytes, v));
        EXPECT_EQ(v, (TFileVersion{1, 2, 3, 4}));
        // 65535 and 40000 are beyond a signed 16-bit number, so a slip of sign would show.
        ASSERT_TRUE(Read(BuildPe(plus, {65535, 0, 40000, 7}).Bytes, v));
        EXPECT_EQ(v, (TFileVersion{65535, 0, 40000, 7}));
    }
}

TEST_F(FileVersionTest, FindsTheFileThroughThePathMapping) {
    // Stored with one letter case and a forward slash, asked for with another case and
    // backslashes.
    dir.Write("Bin/Launcher.EXE", BuildPe(false, {3, 1, 0, 12}).Bytes);
    TFileVersion v;
    ASSERT_TRUE(GetFileVersion(".\\bin\\launcher.exe", v));
    EXPECT_EQ(v, (TFileVersion{3, 1, 0, 12}));
}

TEST_F(FileVersionTest, MissingOrForeignFilesHaveNoVersion) {
    // The sevens play a caller's earlier value; the check at the end covers all the failed reads
    // at once.
    TFileVersion v{7, 7, 7, 7};
    EXPECT_FALSE(GetFileVersion("nothing.exe", v));
    EXPECT_FALSE(Read("", v));
    EXPECT_FALSE(Read("MZ", v));
    EXPECT_FALSE(Read("plain text, not a program\n", v));
    dir.MakeDir("folder.exe");
    EXPECT_FALSE(GetFileVersion("folder.exe", v));
    EXPECT_EQ(v, (TFileVersion{7, 7, 7, 7})) << "a failed read must leave the result alone";
}

// Field points to a member that holds an offset, so one table serves both header kinds:
// DirectoryCount is 0xB4 in the PE32 image and 0xC4 in the PE32+ one.
struct TDamage {
    const char* Name;
    std::size_t TPeImage::*Field;
    DWORD Value;
    int Width;  // 2 or 4 bytes
};

TEST_F(FileVersionTest, DamagedHeadersAndResourcesGiveNoVersion) {
    const TDamage cases[] = {
        {"PE offset past the end", &TPeImage::PeOffsetField, 0xFFFFFFF0u, 4},
        {"PE offset near 4 GiB", &TPeImage::PeOffsetField, 0xFFFFFFFFu, 4},
        {"bad PE signature", &TPeImage::Signature, 0x00004551, 4},
        {"unknown optional header", &TPeImage::Magic, 0x107, 2},
        {"no resource directory", &TPeImage::DirectoryCount, 2, 4},
        {"resource RVA zero", &TPeImage::ResourceRva, 0, 4},
        {"resource RVA outside every section", &TPeImage::ResourceRva, 0x9000, 4},
        {"resource RVA wraps", &TPeImage::ResourceRva, 0xFFFFFFFFu, 4},
        {"section data past the end", &TPeImage::SectionRawPointer, 0x7FFFFFF0u, 4},
        {"no version type", &TPeImage::VersionEntryName, 6, 4},
        {"version type is a leaf", &TPeImage::VersionEntryData, 0x48, 4},
        {"subdirectory past the tree", &TPeImage::VersionEntryData, 0xFFFFFFF0u, 4},
        {"name level points at itself as leaf", &TPeImage::NameEntryData, 0x78, 4},
        {"data RVA outside", &TPeImage::DataEntryRva, 0x40000, 4},
        {"data size zero", &TPeImage::DataEntrySize, 0, 4},
        {"data size too small", &TPeImage::DataEntrySize, 60, 4},
        {"block length too small", &TPeImage::VersionLength, 80, 2},
        {"value length too small", &TPeImage::ValueLength, 40, 2},
        {"wrong key", &TPeImage::Key, 'W', 2},
        {"wrong fixed signature", &TPeImage::FixedSignature, 0xFEEF04BEu, 4},
    };
    for (bool plus : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (plus ? " (PE32+)" : " (PE32)"));
            // A fresh image for each case keeps the damages from adding up.
            TPeImage img = BuildPe(plus, {1, 2, 3, 4});
            const std::size_t at = img.*(c.Field);
            if (c.Width == 2) Put16(img.Bytes, at, c.Value);
            else Put32(img.Bytes, at, c.Value);
            TFileVersion v;
            EXPECT_FALSE(Read(img.Bytes, v));
        }
    }
    // A count of entries far beyond the tree, and no version among the real ones.
    TPeImage img = BuildPe(false, {1, 2, 3, 4});
    // Claims 65535 id entries, about 512 KiB, in a tree of 0x200 bytes. The version type becomes 6
    // as well, so the search cannot stop early at a match and has to cope with the end of the
    // tree.
    Put16(img.Bytes, img.RootIdCount, 0xFFFF);
    Put32(img.Bytes, img.VersionEntryName, 6);
    TFileVersion v;
    EXPECT_FALSE(Read(img.Bytes, v));
}

TEST_F(FileVersionTest, EveryTruncationBeforeTheFixedPartGivesNoVersion) {
    const std::string whole = BuildPe(false, {1, 2, 3, 4}).Bytes;
    // The version block (92 bytes at 0x88 of the tree) is the last thing read; the rest of
    // the section is padding.
    const std::size_t needed = 0x200 + 0x88 + 92;
    // needed is 512 + 136 + 92 = 740: a file of 739 bytes has no version and one of 740 has,
    // though its section header still promises 0x200 bytes of data.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        TFileVersion v;
        EXPECT_EQ(Read(whole.substr(0, n), v), n >= needed) << "length " << n;
    }
}

// The values inside the version data: looked up by their paths of keys.
class VersionValues : public FileVersionTest {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so the tests can rely on info
    // being filled.
    void SetUp() override {
        zvtest::TVersionStrings strings;
        strings.Values = {{"CompanyName", u"maker"}, {"FileVersion", u"11.0.0.1"}};
        dir.Write("prog.exe", zvtest::ProgramFileWithVersionInfo(zvtest::VersionInfoBlock(10, 9, 8, 7, &strings)));
        ASSERT_TRUE(GetFileVersionInfo("prog.exe", info));
    }
    // The value as text (UTF-16 code units up to a zero), or "<none>".
    std::string Text(const std::vector<Byte>& data, const AnsiString& path) {
        // n counts bytes. The bounds are checked for every value found, so a caller that ignores
        // the text still tests them. The low byte of each unit is enough, as the values here are
        // plain ASCII.
        const Byte* v = nullptr;
        unsigned n = 0;
        if (!VerQueryValue(data, path, v, n)) return "<none>";
        EXPECT_GE(v, data.data());
        EXPECT_LE(v + n, data.data() + data.size());
        std::string t;
        for (unsigned i = 0; i + 1 < n && (v[i] || v[i + 1]); i += 2) t += char(v[i]);
        return t;
    }
    std::vector<Byte> info;
};

// Keys match in either letter case, another language's table does not answer for a missing one,
// and a path that goes on below a value finds nothing.
TEST_F(VersionValues, PathsOfKeysFindTheirValues) {
    struct TCase {
        const char* Path;
        const char* Text;
    } cases[] = {
        {"\\StringFileInfo\\041204B0\\FileVersion", "11.0.0.1"},
        {"\\StringFileInfo\\041204b0\\companyname", "maker"},
        {"\\StringFileInfo\\040904B0\\FileVersion", "<none>"},
        {"\\StringFileInfo\\041204B0\\ProductVersion", "<none>"},
        {"\\StringFileInfo\\041204B0\\FileVersion\\More", "<none>"},
        {"\\Nothing", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(info, c.Path), c.Text) << c.Path;

    const Byte* v = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(VerQueryValue(info, "\\VarFileInfo\\Translation", v, n));
    ASSERT_EQ(n, 4u);
    // Language, then code page, each low byte first; together they spell the 041204B0 of the paths
    // above.
    EXPECT_EQ(v[0] | v[1] << 8, 0x0412);
    EXPECT_EQ(v[2] | v[3] << 8, 0x04B0);
    ASSERT_TRUE(VerQueryValue(info, "\\", v, n));
    EXPECT_EQ(n, 52u);
    TFileVersion fixed;
    ASSERT_TRUE(GetFileVersion("prog.exe", fixed));
    EXPECT_EQ(fixed, (TFileVersion{10, 9, 8, 7}));
}

TEST_F(VersionValues, CutOrDamagedDataNeverLeadsOutside) {
    for (std::size_t n = 0; n < info.size(); ++n) {
        std::vector<Byte> cut(info.begin(), info.begin() + std::ptrdiff_t(n));
        const std::string t = Text(cut, "\\StringFileInfo\\041204B0\\FileVersion");
        // A cut value may come back shortened, so a prefix such as 11.0 passes, and so does empty
        // text.
        EXPECT_TRUE(t == "<none>" || std::string("11.0.0.1").rfind(t, 0) == 0) << "length " << n << ": " << t;
    }
    // Every length field set to zero and to its largest value, one at a time.
    for (std::size_t at = 0; at + 1 < info.size(); at += 2) {
        // Patches whatever 16-bit word stands at this position, in a copy, so the damages do not
        // add up.
        for (Word value : {Word(0), Word(0xFFFF)}) {
            std::vector<Byte> bad = info;
            bad[at] = Byte(value);
            bad[at + 1] = Byte(value >> 8);
            // Any text will do here; the bounds checks inside Text are the test.
            Text(bad, "\\StringFileInfo\\041204B0\\FileVersion");
            Text(bad, "\\VarFileInfo\\Translation");
        }
    }
}

}  // namespace
