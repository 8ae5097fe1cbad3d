/*
 * Parses a PCF font in memory and redraws its single-byte glyphs into a fixed-cell bitmap table.
 * Every table is read through a Reader bounded to that table's declared extent, and its failure
 * flag is sticky, so a run of reads can be checked once afterwards. convertPcfBytes reads the
 * table of contents, then the accelerators for the font ascent, then the metrics, bitmaps and
 * encodings in that order, and only then paints. convertPcfFont only inflates the file and hands
 * its bytes over.
 */
#include "tools/assetgen/pcf_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

// Table type bits as they appear in the table of contents; find compares a whole type word against
// them.
const uint32_t PCF_ACCELERATORS = 1u << 1;
const uint32_t PCF_METRICS = 1u << 2;
const uint32_t PCF_BITMAPS = 1u << 3;
const uint32_t PCF_BDF_ENCODINGS = 1u << 5;
const uint32_t PCF_BDF_ACCELERATORS = 1u << 8;
// Compared with the format word after its low eight bits are masked off, so the byte-order and
// padding flags do not affect the test.
const uint32_t PCF_COMPRESSED_METRICS = 0x100;
const uint32_t PCF_FORMAT_MASK = 0xffffff00;

// One glyph's box in pixels around its origin on the baseline: columns left..right, and rows from
// ascent above to descent below.
struct Metrics {
    int left;
    int right;
    int width;
    int ascent;
    int descent;
};

// Bounds-checked reader over one table; any read past the end marks it failed.
class Reader {
public:
    // Some fonts declare their last table a little longer than the file; the end is
    // clamped to the data, and reads beyond what is there still fail.
    Reader(const std::vector<uint8_t>& data, size_t offset, size_t size)
        : m_data(data), m_pos(offset), m_end(std::min(data.size(), offset + size)), m_ok(offset <= data.size())
    {
    }
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    void setBigEndian(bool big) { m_big = big; }
    // The format word that opens each table is read little-endian; the reads after it follow
    // whatever order setBigEndian set.
    uint32_t u32le() { return take(4, false); }
    uint32_t u32() { return take(4, m_big); }
    uint32_t u16() { return take(2, m_big); }
    // A single byte has no order, so u8 ignores m_big.
    uint32_t u8() { return take(1, false); }

private:
    // Builds a value from n bytes, most significant first when big: bytes 01 02 give 0x0102
    // big-endian and 0x0201 little-endian. After one failure every later call returns 0 and does
    // not move.
    uint32_t take(int n, bool big)
    {
        if (!m_ok || m_pos + static_cast<size_t>(n) > m_end) {
            m_ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t byte = m_data[m_pos + static_cast<size_t>(i)];
            v |= big ? byte << (8 * (n - 1 - i)) : byte << (8 * i);
        }
        m_pos += static_cast<size_t>(n);
        return v;
    }

    const std::vector<uint8_t>& m_data;
    size_t m_pos;
    size_t m_end;
    bool m_ok;
    // Stays little-endian until a table's format word says otherwise.
    bool m_big = false;
};

// One table-of-contents entry, with its fields in the order they are read from the file.
struct Table {
    uint32_t type;
    uint32_t format;
    uint32_t size;
    uint32_t offset;
};

bool fail(const char* why)
{
    std::printf("PCF font: %s\n", why);
    return false;
}

// Reinterprets the low 16 bits as signed, so 0xfffe gives -2.
int16_t s16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Mirrors the bit order so that LSB-first bytes read with bit 7 leftmost; 0x03 becomes 0xc0.
uint8_t reverseBits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i))
            r = static_cast<uint8_t>(r | (0x80 >> i));
    return r;
}

}  // namespace

bool convertPcfBytes(const std::vector<uint8_t>& pcf, int width, int height, std::vector<uint8_t>& table)
{
    // Whole bytes per cell row: width 6 gives 1 and width 9 gives 2. The table is sized and zeroed
    // before any check, so it keeps that size and stays blank wherever parsing stops early.
    const int rowBytes = (width + 7) / 8;
    table.assign(static_cast<size_t>(256) * height * rowBytes, 0);

    Reader head(pcf, 0, pcf.size());
    if (head.u32le() != 0x70636601u)  // "\1fcp"
        return fail("not a PCF file");
    const uint32_t count = head.u32le();
    // Caps the count so a corrupt header cannot make the entry loop run long.
    if (!head.ok() || count > 64)
        return fail("bad table count");
    std::vector<Table> tables;
    for (uint32_t i = 0; i < count; ++i) {
        Table t{head.u32le(), head.u32le(), head.u32le(), head.u32le()};
        tables.push_back(t);
    }
    if (!head.ok())
        return fail("truncated table of contents");
    // If a font lists a type twice, the first entry wins.
    auto find = [&](uint32_t type) -> const Table* {
        for (const Table& t : tables)
            if (t.type == type)
                return &t;
        return nullptr;
    };
    // Each table repeats its format word first; bit 2 of it is the byte order.
    auto open = [&](const Table& t, uint32_t& format) {
        Reader r(pcf, t.offset, t.size);
        format = r.u32le();
        r.setBigEndian((format & 4u) != 0);
        return r;
    };
    uint32_t format = 0;

    // Font ascent: from the accelerators (either kind).
    const Table* accel = find(PCF_BDF_ACCELERATORS);
    // BDF accelerators are used when both kinds are present.
    if (!accel)
        accel = find(PCF_ACCELERATORS);
    const Table* metricsTable = find(PCF_METRICS);
    const Table* bitmapTable = find(PCF_BITMAPS);
    const Table* encodingTable = find(PCF_BDF_ENCODINGS);
    if (!accel || !metricsTable || !bitmapTable || !encodingTable)
        return fail("a table is missing");

    Reader ra = open(*accel, format);
    for (int i = 0; i < 8; ++i)
        ra.u8();  // the eight flag bytes
    // The cell's baseline sits this many rows below its top.
    const int fontAscent = static_cast<int32_t>(ra.u32());
    ra.u32();  // descent: the cell height comes from the caller
    if (!ra.ok())
        return fail("truncated accelerators");

    Reader rm = open(*metricsTable, format);
    std::vector<Metrics> metrics;
    {
        // Compressed metrics store each field as one byte offset by 0x80, so 0x85 means 5 and 0x7e
        // means -2. The full form uses six 16-bit fields, and the sixth is skipped.
        const bool compressed = (format & PCF_FORMAT_MASK) == PCF_COMPRESSED_METRICS;
        const uint32_t n = compressed ? rm.u16() : rm.u32();
        if (n > 70000)
            return fail("bad glyph count");
        // Stops early once a read fails; the check after the loop then rejects the table.
        for (uint32_t i = 0; i < n && rm.ok(); ++i) {
            Metrics m{};
            if (compressed) {
                m.left = static_cast<int>(rm.u8()) - 0x80;
                m.right = static_cast<int>(rm.u8()) - 0x80;
                m.width = static_cast<int>(rm.u8()) - 0x80;
                m.ascent = static_cast<int>(rm.u8()) - 0x80;
                m.descent = static_cast<int>(rm.u8()) - 0x80;
            } else {
                m.left = s16(rm.u16());
                m.right = s16(rm.u16());
                m.width = s16(rm.u16());
                m.ascent = s16(rm.u16());
                m.descent = s16(rm.u16());
                rm.u16();
            }
            metrics.push_back(m);
        }
        if (!rm.ok())
            return fail("truncated metrics");
    }

    uint32_t bitmapFormat = 0;
    Reader rb = open(*bitmapTable, bitmapFormat);
    const uint32_t glyphCount = rb.u32();
    if (glyphCount != metrics.size())
        return fail("bitmap and metrics counts differ");
    std::vector<uint32_t> offsets(glyphCount);
    for (uint32_t i = 0; i < glyphCount; ++i)
        offsets[i] = rb.u32();
    uint32_t sizes[4];
    for (uint32_t& s : sizes)
        s = rb.u32();
    if (!rb.ok())
        return fail("truncated bitmaps");
    // The low two format bits choose the row padding, giving pad as 1, 2, 4 or 8 bytes. Only the
    // entry of sizes that matches this choice is taken as the data length.
    const uint32_t padIndex = bitmapFormat & 3u;
    const size_t dataStart = rb.pos();
    const size_t dataSize = sizes[padIndex];
    // Bounds the glyph data by both the file and the table, so the per-glyph check below only has
    // to compare against dataSize.
    if (dataStart + dataSize > pcf.size() || dataStart + dataSize > static_cast<size_t>(bitmapTable->offset) + bitmapTable->size)
        return fail("bitmap data beyond the table");
    const int pad = 1 << padIndex;
    // Bit 3 sets bit order within a byte and bit 2 sets byte order within a unit; the unit is 1 <<
    // bits 4-5 bytes.
    const bool msbBit = (bitmapFormat & 8u) != 0;
    const bool msbByte = (bitmapFormat & 4u) != 0;
    const int unit = 1 << ((bitmapFormat >> 4) & 3u);

    Reader re = open(*encodingTable, format);
    const int min2 = s16(re.u16());
    const int max2 = s16(re.u16());
    const int min1 = s16(re.u16());
    const int max1 = s16(re.u16());
    re.u16();  // default char
    if (!re.ok() || min2 < 0 || max2 > 255 || min2 > max2 || min1 < 0 || max1 > 255 || min1 > max1)
        return fail("bad encoding ranges");
    // Codes the encoding does not map stay at -1 and are left blank.
    std::vector<int> glyphOfCode(256, -1);
    for (int b1 = min1; b1 <= max1; ++b1) {
        for (int b2 = min2; b2 <= max2; ++b2) {
            // Indices come row by row over the byte1 range, then across byte2. Only the byte1 == 0
            // row, which holds the single-byte codes, is kept, and 0xffff marks a code with no
            // glyph. Every entry is still read, so the table's length gets checked.
            const uint32_t index = re.u16();
            if (b1 == 0 && index != 0xffff)
                glyphOfCode[static_cast<size_t>(b2)] = static_cast<int>(index);
        }
    }
    if (!re.ok())
        return fail("truncated encodings");

    for (int code = 0; code < 256; ++code) {
        const int g = glyphOfCode[static_cast<size_t>(code)];
        if (g < 0 || static_cast<uint32_t>(g) >= glyphCount)
            continue;
        const Metrics& m = metrics[static_cast<size_t>(g)];
        const int gw = m.right - m.left;
        const int gh = m.ascent + m.descent;
        // Empty glyphs, such as a space, have nothing to draw and leave their cell blank.
        if (gw <= 0 || gh <= 0)
            continue;
        // Row stride in bytes, rounded up to the padding: gw 6 with pad 4 gives (1 + 3) / 4 * 4 =
        // 4.
        const int stride = ((gw + 7) / 8 + pad - 1) / pad * pad;
        const size_t start = dataStart + offsets[static_cast<size_t>(g)];
        if (offsets[static_cast<size_t>(g)] + static_cast<size_t>(stride) * gh > dataSize)
            return fail("glyph bitmap beyond the data");
        for (int row = 0; row < gh; ++row) {
            std::vector<uint8_t> bytes(pcf.begin() + static_cast<long>(start + static_cast<size_t>(row) * stride),
                                       pcf.begin() + static_cast<long>(start + static_cast<size_t>(row + 1) * stride));
            // When byte order and bit order disagree, bytes are first swapped within each unit, so
            // the bit reversal below leaves the row in leftmost-first order.
            if (msbByte != msbBit && unit > 1) {
                for (size_t u = 0; u + static_cast<size_t>(unit) <= bytes.size(); u += static_cast<size_t>(unit))
                    for (int a = 0, b = unit - 1; a < b; ++a, --b)
                        std::swap(bytes[u + static_cast<size_t>(a)], bytes[u + static_cast<size_t>(b)]);
            }
            if (!msbBit)
                for (uint8_t& b : bytes)
                    b = reverseBits(b);
            // Lines the glyph's baseline up with the font's: with font ascent 11 and glyph ascent
            // 7, the top row lands on y 4. Rows outside the cell are dropped, and so are columns
            // outside 0..width-1.
            const int y = fontAscent - m.ascent + row;
            if (y < 0 || y >= height)
                continue;
            for (int col = 0; col < gw; ++col) {
                if (!(bytes[static_cast<size_t>(col / 8)] & (0x80 >> (col % 8))))
                    continue;
                const int x = m.left + col;
                if (x < 0 || x >= width)
                    continue;
                // The code picks a block of height rows, each rowBytes wide; x / 8 picks the byte
                // and 0x80 >> (x % 8) the bit, with the leftmost pixel highest.
                uint8_t& out = table[(static_cast<size_t>(code) * height + y) * rowBytes + x / 8];
                out = static_cast<uint8_t>(out | (0x80 >> (x % 8)));
            }
        }
    }
    return true;
}

bool convertPcfFont(const std::string& pcfPath, int width, int height, std::vector<uint8_t>& table)
{
    // gzread also passes plain files through unchanged, so both .pcf and .pcf.gz open here.
    gzFile in = gzopen(pcfPath.c_str(), "rb");
    if (!in) {
        std::printf("PCF font: cannot open %s\n", pcfPath.c_str());
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
        // Rejects input that inflates past 64 MiB; the check runs after each 64 KiB chunk.
        if (data.size() > (64u << 20)) {
            gzclose(in);
            return fail("file too large");
        }
    }
    gzclose(in);
    // A negative gzread result means a decompression error; zero ends the loop at end of file.
    if (got < 0)
        return fail("cannot decompress");
    return convertPcfBytes(data, width, height, table);
}
