/*
 * Builds zip archives in memory from a list of entries and, on top of that, small workbooks.
 * Entries are only collected at first; Bytes() then walks the list, writing a local header and
 * data per entry into one string and the matching directory record into another, joins the two and
 * adds the end record. Fields of an entry bend what its headers say, so a test can start from a
 * sound archive and spoil one thing. XlsxOf returns the builder and not the bytes, so a part can
 * still be replaced by name before the archive is written.
 */
#pragma once
// Zip archives made in a test, entry by entry (stored or deflated), with hooks to damage
// them as a broken or hostile file would be: the newer workbooks are such archives.
#include <zlib.h>

#include <string>
#include <vector>

namespace zvtest {

// One file of the archive, with the untruths its headers may tell. The defaults describe a sound
// entry: deflated, with its true size and checksum.
struct TZipEntry {
    std::string Name, Data;
    bool Deflate = true;
    // Goes unchanged into the local header and the directory. 1 is a mark alone, as the data is
    // not encrypted; 8 also makes Bytes() zero the local sizes and append the descriptor.
    unsigned short Flags = 0;   // 1 encrypted, 8 sizes in a data descriptor after the data
    // Changes the number in the headers, not the bytes: Deflate still decides the packing, so
    // Method 12 with Deflate true labels deflated data as 12.
    unsigned short Method = 0;  // when not 0: written as this method instead
    // When set: the size the directory claims instead of the true one.
    long long ClaimedSize = -1;
    // Flips the lowest bit of the checksum wherever it is written, so the local header (or
    // descriptor) and the directory agree on the same wrong value.
    bool BadCrc = false;
    // Bytes after the packed data that the stated packed size counts as its own.
    std::string Filler;
};

class TZipBuilder {
public:
    // Adding a name twice keeps both entries, in the order added.
    TZipBuilder& Add(const std::string& name, const std::string& data, bool deflate = true) {
        TZipEntry e;
        e.Name = name;
        e.Data = data;
        e.Deflate = deflate;
        entries_.push_back(e);
        return *this;
    }
    TZipBuilder& Add(const TZipEntry& e) {
        entries_.push_back(e);
        return *this;
    }
    // The entry of e's name becomes e.
    TZipBuilder& Replace(const TZipEntry& e) {
        // The new entry takes the old one's place in the archive. Entries sharing the name are all
        // replaced, and an unknown name changes nothing and raises no error.
        for (TZipEntry& have : entries_)
            if (have.Name == e.Name) have = e;
        return *this;
    }
    // Leaves the list as it is, so it can be called again after more entries are added or
    // replaced.
    std::string Bytes() const {
        std::string out, dir;
        for (const TZipEntry& e : entries_) {
            std::string packed = e.Data;
            if (e.Deflate) packed = RawDeflate(e.Data);
            // Filler joins after packing: it counts in the packed size, but not in the checksum or
            // the full size, which come from Data.
            packed += e.Filler;
            unsigned crc = unsigned(crc32(0, reinterpret_cast<const Bytef*>(e.Data.data()), uInt(e.Data.size())));
            if (e.BadCrc) crc ^= 1;
            const unsigned short method = e.Method ? e.Method : e.Deflate ? 8 : 0;
            // A negative claim means the true size, so 0 is a claim like another. The value lands
            // in the local header or descriptor as well as in the directory.
            const unsigned size = e.ClaimedSize >= 0 ? unsigned(e.ClaimedSize) : unsigned(e.Data.size());
            // Taken before the header is appended: the entry starts here, and its directory record
            // points back to this offset.
            const unsigned offset = unsigned(out.size());
            const bool descriptor = e.Flags & 8;
            // Local header: with a data descriptor the sizes and check follow the data.
            Put32(out, 0x04034B50);
            Put16(out, 20);
            Put16(out, e.Flags);
            Put16(out, method);
            Put32(out, 0);
            Put32(out, descriptor ? 0 : crc);
            Put32(out, descriptor ? 0 : unsigned(packed.size()));
            Put32(out, descriptor ? 0 : size);
            Put16(out, (unsigned short)e.Name.size());
            Put16(out, 0);
            out += e.Name;
            out += packed;
            if (descriptor) {
                Put32(out, 0x08074B50);
                Put32(out, crc);
                Put32(out, unsigned(packed.size()));
                Put32(out, size);
            }
            // The record carries checksum and sizes even when the local header holds zeros for
            // them, so a reader going by the directory needs no descriptor.
            Put32(dir, 0x02014B50);
            Put16(dir, 20);
            Put16(dir, 20);
            Put16(dir, e.Flags);
            Put16(dir, method);
            Put32(dir, 0);
            Put32(dir, crc);
            Put32(dir, unsigned(packed.size()));
            Put32(dir, size);
            Put16(dir, (unsigned short)e.Name.size());
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put16(dir, 0);
            Put32(dir, 0);
            Put32(dir, offset);
            dir += e.Name;
        }
        // Must be read before dir is appended, since it tells where the directory starts.
        const unsigned dirOffset = unsigned(out.size());
        out += dir;
        Put32(out, 0x06054B50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, (unsigned short)entries_.size());
        Put16(out, (unsigned short)entries_.size());
        Put32(out, unsigned(dir.size()));
        Put32(out, dirOffset);
        Put16(out, 0);
        return out;
    }

    // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
    // as zip stores it. deflateBound comes after deflateInit2 because it depends on those
    // settings; with that much room a single deflate call with Z_FINISH completes the stream, and
    // total_out then trims the unused tail.
    static std::string RawDeflate(const std::string& data) {
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&z, uLong(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

private:
    static void Put16(std::string& s, unsigned v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    }
    // Low half first, and Put16 puts the low byte first: 0x04034B50 is appended as 50 4B 03 04,
    // which reads PK, 3, 4.
    static void Put32(std::string& s, unsigned v) {
        Put16(s, v & 0xFFFF);
        Put16(s, v >> 16);
    }
    std::vector<TZipEntry> entries_;
};

// A workbook of one sheet (or the sheets given) as spreadsheet programs lay it out, with the
// sheet's XML, and shared strings and styles when given.
inline TZipBuilder XlsxOf(const std::vector<std::string>& sheetXml, const std::string& sharedStrings = {},
                          const std::string& styles = {}, const std::string& workbookExtra = {},
                          const std::vector<std::string>& sheetStates = {}) {
    TZipBuilder z;
    // The parts' kinds, as other programs look them up.
    const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ml + "sheet.main+xml\"/>";
    // The number n = i + 1 must match the file names given to the sheets further down.
    for (std::size_t i = 0; i < sheetXml.size(); ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) + ".xml\" ContentType=\"" + ml +
                 "worksheet+xml\"/>";
    // Optional parts are declared under the same conditions as they are added below; out of step,
    // the list would name a part the archive lacks.
    if (!sharedStrings.empty())
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ml + "sharedStrings+xml\"/>";
    if (!styles.empty()) types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ml + "styles+xml\"/>";
    z.Add("[Content_Types].xml",
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + types +
              "</Types>");
    z.Add("_rels/.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    std::string sheets, rels;
    for (std::size_t i = 0; i < sheetXml.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // sheetStates may be shorter than sheetXml; a missing or empty state leaves the attribute
        // out.
        const std::string state = i < sheetStates.size() && !sheetStates[i].empty() ? " state=\"" + sheetStates[i] + "\"" : "";
        // The relationship id is what links a sheet to its file: the second sheet is Sheet2 with
        // rId2, and rId2 targets worksheets/sheet2.xml.
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\"" + state + " r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        z.Add("xl/worksheets/sheet" + n + ".xml",
              "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                  sheetXml[i] + "</worksheet>");
    }
    if (!sharedStrings.empty()) {
        // The ids rS and rT cannot clash with the numbered rId ones of the sheets.
        rels += "<Relationship Id=\"rS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        z.Add("xl/sharedStrings.xml",
              "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                  sharedStrings + "</sst>");
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "styles\" Target=\"styles.xml\"/>";
        z.Add("xl/styles.xml",
              "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                  styles + "</styleSheet>");
    }
    // Added after the loop because it needs the collected sheets. workbookExtra goes in front of
    // the sheets element, inside the workbook.
    z.Add("xl/workbook.xml",
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
              workbookExtra + "<sheets>" + sheets + "</sheets></workbook>");
    z.Add("xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
              rels + "</Relationships>");
    return z;
}

}  // namespace zvtest
