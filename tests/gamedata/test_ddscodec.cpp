/*
 * Tests the DDS decoder on files built byte by byte and on files written by external tools when
 * they are installed. The hand-built files cover format mapping, header checks, level and cube
 * layout, and block decoding, traced texel by texel. Each test feeds bytes to Image::loadDds or
 * fills an Image directly, then checks the format, sizes and pixels. Image::uncompress, unpack and
 * convert turn what was loaded into 8-bit RGBA, and the tests usually call them in that order. The
 * thumbnail and texture-size helpers are checked against the same size limits the decoder uses.
 */
#include "core/filemanager.h"
#include "gamedata/ddshelpers.h"
#include "gamedata/image.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// Lets ImageFormat be a QTest data column and a QFETCH target in the data-driven tests below.
Q_DECLARE_METATYPE(ImageFormat)

namespace {

// Header fields of a DDS file built by hand, for layouts no tool writes.
struct DdsSpec
{
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    // 0 is stored as written; the loader reports it as depth 1, or as 0 for a cube.
    std::uint32_t depth = 0;
    // 0 in the header is read as one level; values past the end of the chain are cut.
    std::uint32_t mips = 0;
    QByteArray fourCC;      // four letters, empty for none
    std::uint32_t code = 0; // numeric FourCC when fourCC is empty
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // r, g, b, a
    // 0xFE00 sets the cube flag and all six face bits; 0x200 sets the cube flag alone.
    std::uint32_t caps2 = 0;
    int dxgi = -1; // >= 0 adds the DX10 header
};

// Writes v little-endian at a byte offset; the caller must have sized b to hold offset + 4.
void putU32(QByteArray &b, int offset, std::uint32_t v)
{
    qToLittleEndian(v, b.data() + offset);
}

// Lays out the standard 128-byte DDS header: magic, header size 124, height at 12, width at 16,
// depth, mip count, pixel-format size 32 at 76, FourCC at 84, bit count and masks, caps2 at 112.
// The header flag words are left zero, and the tests still expect files to load from the other
// fields alone. With dxgi set, a 20-byte DX10 header follows, so pixels start at 148 (0x94)
// instead of 128.
QByteArray ddsFile(const DdsSpec &s, const QByteArray &payload)
{
    QByteArray b(128, '\0');
    std::memcpy(b.data(), "DDS ", 4);
    putU32(b, 4, 124);
    putU32(b, 12, s.height);
    putU32(b, 16, s.width);
    putU32(b, 24, s.depth);
    putU32(b, 28, s.mips);
    putU32(b, 76, 32);
    // A DX10 file has "DX10" as its FourCC, whatever fourCC and code hold.
    if (s.dxgi >= 0) {
        std::memcpy(b.data() + 84, "DX10", 4);
    } else if (!s.fourCC.isEmpty()) {
        std::memcpy(b.data() + 84, s.fourCC.constData(), 4);
    } else {
        putU32(b, 84, s.code);
    }
    putU32(b, 88, s.bitCount);
    for (int i = 0; i < 4; ++i) {
        putU32(b, 92 + 4 * i, s.masks[i]);
    }
    putU32(b, 112, s.caps2);
    if (s.dxgi >= 0) {
        // DX10 extension: DXGI format, resource dimension 3 (a 2D texture), misc flags 0, array
        // size 1.
        QByteArray dx10(20, '\0');
        putU32(dx10, 0, std::uint32_t(s.dxgi));
        putU32(dx10, 4, 3);
        putU32(dx10, 12, 1);
        b += dx10;
    }
    return b + payload;
}

// Byte i is (37i + 11) mod 256, so the first bytes are 11, 48, 85. Because 37 is odd, each run of
// 256 bytes takes every value once and no two neighbours are equal. A slice put in the wrong place
// therefore shows up in a compare.
QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) {
        b[i] = char((i * 37 + 11) & 0xFF);
    }
    return b;
}

// Each int is cut to its low byte, so 255 and 0xFF give the same byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        b.append(char(v));
    }
    return b;
}

// Reads a byte as unsigned, so values above 127 compare as 0..255 and not as negative chars.
std::uint8_t at(const Image &image, qsizetype i)
{
    return std::uint8_t(image.pixels.at(i));
}

// The 37x21 picture the tool fixtures are made from: gradients with a hashed
// speckle, so that blocks differ and their end points matter.
QImage sourcePicture()
{
    QImage img(37, 21, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // n is a 6-bit value (0..63) hashed from x and y. Alpha falls by 6 per column, from
            // 255 at x = 0 to 39 at x = 36, so it never wraps.
            const int n = int(((unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u)) & 0x3Fu);
            img.setPixel(x, y,
                         qRgba((x * 7 + n) & 0xFF, (y * 12 + n) & 0xFF, (x * y + 3 * n) & 0xFF,
                               (255 - x * 6) & 0xFF));
        }
    }
    return img;
}

// Returns an empty array when the file cannot be opened, and the loader then rejects it as a short
// header.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only when the process finishes within 60 seconds with a normal exit and exit code 0.
// Standard output is captured only when out is given.
bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return false;
    }
    if (out) {
        *out = p.readAllStandardOutput();
    }
    return true;
}

// ImageMagick's decode of level 0 as 8-bit RGBA.
QByteArray magickRgba(const QString &path)
{
    QByteArray out;
    // "[0]" picks the first image in the file, and "rgba:-" writes raw 8-bit RGBA to standard
    // output. An empty result means the tool failed or cannot read the format, and toolFixtures
    // then falls back to nvdecompress.
    if (!run(QStringLiteral("convert"),
             {path + QStringLiteral("[0]"), QStringLiteral("-depth"), QStringLiteral("8"),
              QStringLiteral("rgba:-")},
             &out)) {
        return {};
    }
    return out;
}

// Both buffers are 4 bytes per texel. Only width × height texels are compared, so only level 0 of
// a mip chain is checked, and only the first `channels` bytes of each texel. With channels 1, for
// example, only red is compared.
int maxChannelDifference(const Image &rgba, const QByteArray &reference, int channels)
{
    int worst = 0;
    const qsizetype count = qsizetype(rgba.width) * rgba.height;
    for (qsizetype i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int a = at(rgba, i * 4 + c);
            const int b = std::uint8_t(reference.at(i * 4 + c));
            worst = std::max(worst, std::abs(a - b));
        }
    }
    return worst;
}

} // namespace

// Each slot is one QTest case. The _data slots supply rows to the slot of the same name, and
// initTestCase runs first to prepare the shared picture and tool flags.
class TestDdsCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void formatMapping_data();
    void formatMapping();
    void derivedHeaderFields();
    void levelSizes();
    void malformed_data();
    void malformed();
    void mipCountBeyondChainIsCut();
    void cubeFaceMajorBecomesLevelMajor();
    void legacyChannelOrder();

    void colourBlocks_data();
    void colourBlocks();
    void alphaBlocks();
    void explicitAlphaAndChannelOrder();
    void blocksClipAtEdge();

    void unpackConstants();
    void rgb10a2BothLayouts();
    void halfFloats_data();
    void halfFloats();
    void convertRules();

    void toolFixtures_data();
    void toolFixtures();
    void toolCubeMaps();

    void textureSize();
    void textureSizeSharesDecoderChecks();
    void thumbnail();
    void gameFileHelpers();

private:
    // Holds the source PNG and every tool output. QTemporaryDir deletes it when the test object is
    // destroyed.
    QTemporaryDir mDir;
    // Written once by initTestCase and read by toolFixtures.
    QString mSourcePng;
    // Set once by initTestCase. Tests that need the tool skip when it is false rather than fail.
    bool mHaveNvcompress = false;
    bool mHaveMagick = false;
};

// Runs before every other slot. A failure here stops the run, because toolFixtures depends on the
// PNG.
void TestDdsCodec::initTestCase()
{
    QVERIFY(mDir.isValid());
    mSourcePng = mDir.filePath(QStringLiteral("source.png"));
    QVERIFY(sourcePicture().save(mSourcePng));
    mHaveNvcompress = !QStandardPaths::findExecutable(QStringLiteral("nvcompress")).isEmpty();
    mHaveMagick = !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty();
}

void TestDdsCodec::formatMapping_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ImageFormat>("format");

    // Each row is a 4x4 header with a 256-byte payload. That is enough for level 0 of any format
    // here: 16 texels of RGBA32F take 16 × 16 = 256 bytes.
    const auto fourCC = [](const char *code, ImageFormat f) {
        DdsSpec s;
        s.fourCC = code;
        QTest::newRow(code) << ddsFile(s, pattern(256)) << f;
    };
    fourCC("DXT1", ImageFormat::DXT1);
    fourCC("DXT3", ImageFormat::DXT3);
    fourCC("DXT5", ImageFormat::DXT5);
    fourCC("ATI1", ImageFormat::ATI1N);
    fourCC("ATI2", ImageFormat::ATI2N);
    // The table maps the premultiplied-alpha codes DXT2 and DXT4 to no format, so these rows
    // expect "not supported".
    fourCC("DXT2", ImageFormat::None);
    fourCC("DXT4", ImageFormat::None);

    // Numeric codes are Direct3D format numbers stored in the FourCC field when it holds no
    // letters. 117 has no format.
    const struct
    {
        std::uint32_t code;
        ImageFormat f;
    } codes[] = {
        {36, ImageFormat::RGBA16}, {34, ImageFormat::RG16},     {111, ImageFormat::R16F},
        {112, ImageFormat::RG16F}, {113, ImageFormat::RGBA16F}, {114, ImageFormat::R32F},
        {115, ImageFormat::RG32F}, {116, ImageFormat::RGBA32F}, {117, ImageFormat::None},
    };
    for (const auto &c : codes) {
        DdsSpec s;
        s.code = c.code;
        QTest::addRow("code %u", c.code) << ddsFile(s, pattern(256)) << c.f;
    }

    const struct
    {
        int dxgi;
        ImageFormat f;
    } dxgi[] = {
        {2, ImageFormat::RGBA32F},
        {6, ImageFormat::RGB32F},
        {10, ImageFormat::RGBA16F},
        {11, ImageFormat::RGBA16},
        {16, ImageFormat::RG32F},
        {24, ImageFormat::RGB10A2},
        {26, ImageFormat::RG11B10F},
        {28, ImageFormat::RGBA8},
        {34, ImageFormat::RG16F},
        {35, ImageFormat::RG16},
        {41, ImageFormat::R32F},
        {49, ImageFormat::RG8},
        {54, ImageFormat::R16F},
        {56, ImageFormat::R16},
        {61, ImageFormat::R8},
        {67, ImageFormat::RGB9E5},
        {71, ImageFormat::DXT1},
        {74, ImageFormat::DXT3},
        {77, ImageFormat::DXT5},
        {80, ImageFormat::ATI1N},
        {83, ImageFormat::ATI2N},
        // sRGB, BC6H, BC7 and typeless variants are not supported.
        {29, ImageFormat::None},
        {72, ImageFormat::None},
        {95, ImageFormat::None},
        {98, ImageFormat::None},
        {27, ImageFormat::None},
        {0, ImageFormat::None},
    };
    for (const auto &d : dxgi) {
        DdsSpec s;
        s.dxgi = d.dxgi;
        QTest::addRow("dxgi %d", d.dxgi) << ddsFile(s, pattern(256)) << d.f;
    }

    // Legacy uncompressed formats are chosen from the bit count and the r, g, b, a masks. The
    // 5-5-5 layouts and bit counts of 12 or 0 have no format.
    const struct
    {
        const char *name;
        std::uint32_t bits, r, g, b, a;
        ImageFormat f;
    } masks[] = {
        {"L8", 8, 0xFF, 0, 0, 0, ImageFormat::R8},
        {"A4R4G4B4", 16, 0xF00, 0xF0, 0xF, 0xF000, ImageFormat::RGBA4},
        {"A8L8", 16, 0xFF, 0, 0, 0xFF00, ImageFormat::RG8},
        {"R5G6B5", 16, 0xF800, 0x07E0, 0x1F, 0, ImageFormat::RGB565},
        {"X1R5G5B5", 16, 0x7C00, 0x03E0, 0x1F, 0, ImageFormat::None},
        {"A1R5G5B5", 16, 0x7C00, 0x03E0, 0x1F, 0x8000, ImageFormat::None},
        {"L16", 16, 0xFFFF, 0, 0, 0, ImageFormat::R16},
        {"R8G8B8", 24, 0xFF0000, 0xFF00, 0xFF, 0, ImageFormat::RGB8},
        {"A8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, ImageFormat::RGBA8},
        {"A2R10G10B10", 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, ImageFormat::RGB10A2},
        {"12 bits", 12, 0xF00, 0xF0, 0xF, 0, ImageFormat::None},
        {"no bits", 0, 0, 0, 0, 0, ImageFormat::None},
    };
    for (const auto &m : masks) {
        DdsSpec s;
        s.bitCount = m.bits;
        s.masks[0] = m.r;
        s.masks[1] = m.g;
        s.masks[2] = m.b;
        s.masks[3] = m.a;
        QTest::newRow(m.name) << ddsFile(s, pattern(256)) << m.f;
    }
}

void TestDdsCodec::formatMapping()
{
    QFETCH(QByteArray, file);
    QFETCH(ImageFormat, format);

    QString error;
    const std::optional<Image> image = Image::loadDds(file, &error);
    // A row expecting None must fail, and the error must say so in words, not through some other
    // check.
    if (format == ImageFormat::None) {
        QVERIFY(!image);
        QVERIFY(error.contains(QLatin1String("not supported")));
        return;
    }
    QVERIFY2(image, qPrintable(error));
    QCOMPARE(image->format, format);
    // Pixel data starts right after the header, or after the DX10 extension.
    const int start = file.mid(84, 4) == "DX10" ? 148 : 128;
    // These three formats are read from files whose channel order the loader may rearrange, so
    // their bytes need not match the file. All others must equal the file's bytes.
    const bool reordered = format == ImageFormat::RGB8 || format == ImageFormat::RGBA8
                           || format == ImageFormat::RGB10A2;
    if (!reordered) {
        // Only levelSize(0) bytes are kept. For a 4x4 DXT1 that is the first 8 bytes of the
        // 256-byte payload.
        QCOMPARE(image->pixels, file.mid(start, int(image->levelSize(0))));
    }
}

void TestDdsCodec::derivedHeaderFields()
{
    // 4x4 DXT1 is one 8-byte block, so 8 bytes is the whole image.
    DdsSpec s;
    s.fourCC = "DXT1";
    std::optional<Image> image = Image::loadDds(ddsFile(s, pattern(8)));
    QVERIFY(image);
    QCOMPARE(image->mipCount, 1); // 0 in the header: no mips
    QCOMPARE(image->depth, 1);    // 0 in the header: a flat image
    QCOMPARE(image->arraySize, 1);
    QVERIFY(!image->isCube());

    // Three slices of one block each: 3 × 8 = 24 bytes.
    s.depth = 3;
    image = Image::loadDds(ddsFile(s, pattern(24)));
    QVERIFY(image);
    QCOMPARE(image->depth, 3);
    QCOMPARE(image->pixels.size(), 24);

    // s.depth is still 3 here. The loaded depth of 0 shows that a cube ignores the header's depth,
    // and six faces of 8 bytes need 48.
    s.caps2 = 0xFE00; // cube map with every face
    image = Image::loadDds(ddsFile(s, pattern(48)));
    QVERIFY(image);
    QCOMPARE(image->depth, 0);
    QVERIFY(image->isCube());
    QCOMPARE(image->pixels.size(), 48);
}

void TestDdsCodec::levelSizes()
{
    Image dxt1;
    dxt1.width = 250;
    dxt1.height = 100;
    dxt1.format = ImageFormat::DXT1;
    dxt1.mipCount = 8;
    // 250 wide is 63 blocks (rounded up) and 100 high is 25, so 1575 blocks × 8 bytes = 12600.
    QCOMPARE(dxt1.levelSize(0), std::int64_t(63 * 25 * 8));
    // 125x50, 62x25, 31x12, 15x6, 7x3, 3x1, 1x1 (the last level of 250 wide).
    const std::int64_t expected = (63 * 25 + 32 * 13 + 16 * 7 + 8 * 3 + 4 * 2 + 2 + 1 + 1) * 8;
    QCOMPARE(dxt1.getMipMappedSize(0, 8), expected);
    QCOMPARE(dxt1.getMipMappedSize(0, 20), expected); // the sum stops at the chain's end
    // Counts texels, not blocks: 25000 for level 0 plus 6250 for 125x50.
    QCOMPARE(dxt1.getPixelCount(0, 2), std::int64_t(250 * 100 + 125 * 50));
    // Level 1 starts right after level 0's 12600 bytes.
    QCOMPARE(dxt1.levelOffset(1), std::int64_t(63 * 25 * 8));

    // A 250x100 file with a full chain is exactly this long.
    DdsSpec s;
    s.width = 250;
    s.height = 100;
    s.mips = 8;
    s.fourCC = "DXT1";
    std::optional<Image> image = Image::loadDds(ddsFile(s, pattern(int(expected))));
    QVERIFY(image);
    QCOMPARE(image->mipCount, 8);
    // One byte short of the full chain is refused, not read with a shortened chain.
    QVERIFY(!Image::loadDds(ddsFile(s, pattern(int(expected - 1)))));

    Image volume;
    volume.width = 8;
    volume.height = 4;
    volume.depth = 2;
    volume.format = ImageFormat::RGBA16F;
    // Depth halves with width and height: 8x4x2 at 8 bytes per texel is 512, and level 1 is 4x2x1,
    // or 64.
    QCOMPARE(volume.levelSize(0), std::int64_t(8 * 4 * 2 * 8));
    QCOMPARE(volume.levelSize(1), std::int64_t(4 * 2 * 1 * 8));

    Image cube;
    cube.width = cube.height = 8;
    cube.depth = 0;
    cube.format = ImageFormat::DXT5;
    // Depth 0 marks a cube. 8x8 DXT5 is 2x2 blocks of 16 bytes per face, times six faces gives
    // 384.
    QCOMPARE(cube.levelSize(0), std::int64_t(6 * 4 * 16));
    // By level 3 each face is 1x1 and still takes one whole 16-byte block, so 6 × 16 = 96.
    QCOMPARE(cube.levelSize(3), std::int64_t(6 * 16));
}

void TestDdsCodec::malformed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    DdsSpec s;
    s.fourCC = "DXT1";
    // A complete 4x4 DXT1 file of 136 bytes; each row below cuts or alters one thing in it.
    const QByteArray good = ddsFile(s, pattern(8));
    QTest::newRow("empty") << QByteArray() << "needs 128 bytes, 0 found";
    QTest::newRow("header cut") << good.left(127) << "needs 128 bytes, 127 found";
    QByteArray badMagic = good;
    badMagic[3] = 'X';
    QTest::newRow("bad magic") << badMagic << "magic";
    QTest::newRow("no pixels") << good.left(128) << "needs 8 bytes for 1 levels, 0 remain";
    QTest::newRow("pixels cut") << good.left(135) << "needs 8 bytes for 1 levels, 7 remain";

    DdsSpec dx10;
    dx10.dxgi = 71;
    // Cut at 140 bytes, 12 of the 20 DX10 bytes remain after the 128-byte header.
    QTest::newRow("DX10 header cut") << ddsFile(dx10, {}).left(140) << "needs 20 bytes, 12 remain";
    // 0x94 is 148, where pixels start after the DX10 header.
    QTest::newRow("DX10 no pixels") << ddsFile(dx10, {}) << "at 0x94 needs 8 bytes";

    // Copies the DXT1 spec with new sizes. The messages show depth 0 reported as 1.
    const auto sized = [&](const char *name, std::uint32_t w, std::uint32_t h, std::uint32_t d,
                           const char *error) {
        DdsSpec t = s;
        t.width = w;
        t.height = h;
        t.depth = d;
        QTest::newRow(name) << ddsFile(t, pattern(64)) << error;
    };
    sized("zero width", 0, 4, 0, "size 0x4x1 is outside");
    sized("zero height", 4, 0, 0, "size 4x0x1 is outside");
    // 16384 is the largest width that passes, as the "largest volume" row and
    // textureSizeSharesDecoderChecks show.
    sized("too wide", 16385, 4, 0, "size 16385x4x1 is outside");
    sized("huge", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, "is outside");
    sized("too deep", 4, 4, 0x80000000u, "size 4x4x2147483648 is outside");
    // Sizes that would overflow 32 bits: 16384 x 16384 x 16384 blocks of 8 bytes.
    sized("largest volume", 16384, 16384, 16384, "needs 2199023255552 bytes");

    DdsSpec cube = s;
    cube.caps2 = 0x200;
    // The cube flag alone, without face bits, still asks for all six faces: 6 × 8 = 48 bytes.
    QTest::newRow("cube one face") << ddsFile(cube, pattern(8)) << "needs 48 bytes";

    DdsSpec rgba;
    rgba.width = 2;
    rgba.height = 2;
    rgba.mips = 2;
    rgba.bitCount = 32;
    rgba.masks[0] = 0xFF0000;
    // 2x2 at 32 bits is 16 bytes, and the 1x1 second level adds 4, so 20 are needed.
    QTest::newRow("second level missing")
        << ddsFile(rgba, pattern(16)) << "needs 20 bytes for 2 levels, 16 remain";
}

void TestDdsCodec::malformed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);

    QString text;
    // Only a substring of the message is checked, so the wording around it may change.
    QVERIFY(!Image::loadDds(file, &text));
    QVERIFY2(text.contains(error), qPrintable(text));
}

void TestDdsCodec::mipCountBeyondChainIsCut()
{
    DdsSpec s;
    s.width = 8;
    s.height = 2;
    s.mips = 200;
    // Masks are all zero, so a single 8-bit channel is described by the bit count alone.
    s.bitCount = 8;
    // 8x2, 4x1, 2x1, 1x1: four levels, 23 bytes.
    std::optional<Image> image = Image::loadDds(ddsFile(s, pattern(23)));
    QVERIFY(image);
    QCOMPARE(image->mipCount, 4);
    QCOMPARE(image->pixels, pattern(23));

    // The largest possible count is clamped the same way, without overflow.
    s.mips = 0xFFFFFFFFu;
    image = Image::loadDds(ddsFile(s, pattern(23)));
    QVERIFY(image);
    QCOMPARE(image->mipCount, 4);

    // 22 bytes is one short of the four levels and is refused.
    QVERIFY(!Image::loadDds(ddsFile(s, pattern(22))));
}

void TestDdsCodec::cubeFaceMajorBecomesLevelMajor()
{
    // 4x4 RGBA8 cube with three levels; each face level is filled with one byte
    // naming its face and level.
    DdsSpec s;
    s.dxgi = 28;
    s.mips = 3;
    s.caps2 = 0xFE00;
    // Per face, level bytes are 4 × 4 × 4 = 64, then 2x2 = 16, then 1x1 = 4.
    const int levelBytes[3] = {64, 16, 4};
    QByteArray payload;
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < 3; ++level) {
            // Byte value face × 16 + level: face 2, level 1 is 0x21. The file stores all levels of
            // face 0 first, then face 1.
            payload += QByteArray(levelBytes[level], char(face * 16 + level));
        }
    }
    const std::optional<Image> image = Image::loadDds(ddsFile(s, payload));
    QVERIFY(image);
    QVERIFY(image->isCube());
    QCOMPARE(image->mipCount, 3);
    QCOMPARE(image->pixels.size(), payload.size());
    // After loading, level 0 of all six faces comes first, then level 1 of all six. Level 1 starts
    // at 6 × 64 = 384, level 2 at 384 + 96 = 480.
    qsizetype pos = 0;
    for (int level = 0; level < 3; ++level) {
        QCOMPARE(image->levelOffset(level), std::int64_t(pos));
        for (int face = 0; face < 6; ++face) {
            QCOMPARE(image->pixels.mid(pos, levelBytes[level]),
                     QByteArray(levelBytes[level], char(face * 16 + level)));
            pos += levelBytes[level];
        }
    }
}

void TestDdsCodec::legacyChannelOrder()
{
    DdsSpec s;
    s.width = 1;
    s.height = 1;

    // BGR in memory (blue mask 0xFF) becomes RGB.
    s.bitCount = 24;
    // A red mask of 0xFF0000 puts red in the third byte of the little-endian pixel, so the bytes
    // 1, 2, 3 are blue, green, red.
    s.masks[0] = 0xFF0000;
    s.masks[2] = 0xFF;
    std::optional<Image> image = Image::loadDds(ddsFile(s, bytes({1, 2, 3})));
    QVERIFY(image);
    QCOMPARE(image->pixels, bytes({3, 2, 1}));

    // RGB in memory (blue mask 0xFF0000) stays.
    s.masks[0] = 0xFF;
    s.masks[2] = 0xFF0000;
    image = Image::loadDds(ddsFile(s, bytes({1, 2, 3})));
    QVERIFY(image);
    QCOMPARE(image->pixels, bytes({1, 2, 3}));

    // BGRA with an alpha mask keeps its alpha.
    s.bitCount = 32;
    s.masks[0] = 0xFF0000;
    s.masks[2] = 0xFF;
    s.masks[3] = 0xFF000000;
    image = Image::loadDds(ddsFile(s, bytes({1, 2, 3, 4})));
    QVERIFY(image);
    QCOMPARE(image->pixels, bytes({3, 2, 1, 4}));

    // X8R8G8B8: the padding byte must not become a transparent alpha.
    s.masks[3] = 0;
    image = Image::loadDds(ddsFile(s, bytes({1, 2, 3, 0})));
    QVERIFY(image);
    QCOMPARE(image->pixels, bytes({3, 2, 1, 255}));

    // DX10 RGBA8 is in memory order already.
    DdsSpec dx10;
    dx10.width = dx10.height = 1;
    dx10.dxgi = 28;
    // Alpha 0 is kept as stored, unlike the padding case above.
    image = Image::loadDds(ddsFile(dx10, bytes({1, 2, 3, 0})));
    QVERIFY(image);
    QCOMPARE(image->pixels, bytes({1, 2, 3, 0}));
}

void TestDdsCodec::colourBlocks_data()
{
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("texels"); // the four index values as RGB

    // c0 = 0xF800 (red 248), c1 = 0x001F (blue 248); indices 0, 1, 2, 3 in row 0.
    const QByteArray ends = bytes({0x00, 0xF8, 0x1F, 0x00});
    const QByteArray indices = bytes({0xE4, 0, 0, 0});
    // c0 > c1 gives four colours. Colour 2 is about two thirds c0 (red 165, blue 83), and colour 3
    // about two thirds c1.
    QTest::newRow("DXT1 four colours") << ImageFormat::DXT1 << 4 << ends + indices
                                       << bytes({248, 0, 0, 0, 0, 248, 165, 0, 83, 83, 0, 165});
    // c0 = 0x001F <= c1 = 0xF800: colour 2 is the mean, colour 3 black.
    const QByteArray swapped = bytes({0x1F, 0x00, 0x00, 0xF8});
    QTest::newRow("DXT1 three colours") << ImageFormat::DXT1 << 4 << swapped + indices
                                        << bytes({0, 0, 248, 248, 0, 0, 124, 0, 124, 0, 0, 0});
    // Equal ends and one step either side, in a whole block and in a level of one
    // row, which is decoded block by block.
    const QByteArray equal = bytes({0xFF, 0xFF, 0xFF, 0xFF});
    // 0xFFFF against 0xFFFE. c0 > c1 gives four colours whose blue runs 248, 240, then 245 and 243
    // between them.
    const QByteArray above = bytes({0xFF, 0xFF, 0xFE, 0xFF});
    // c0 = 0xFFFE < c1 = 0xFFFF gives three colours: blue 240, 248, their mean 244, then black.
    // Equal ends also fall into the three-colour mode.
    const QByteArray below = bytes({0xFE, 0xFF, 0xFF, 0xFF});
    for (int height : {4, 1}) {
        QTest::addRow("DXT1 equal ends, 4x%d", height)
            << ImageFormat::DXT1 << height << equal + indices
            << bytes({248, 252, 248, 248, 252, 248, 248, 252, 248, 0, 0, 0});
        QTest::addRow("DXT1 c0 one above c1, 4x%d", height)
            << ImageFormat::DXT1 << height << above + indices
            << bytes({248, 252, 248, 248, 252, 240, 248, 252, 245, 248, 252, 243});
        QTest::addRow("DXT1 c0 one below c1, 4x%d", height)
            << ImageFormat::DXT1 << height << below + indices
            << bytes({248, 252, 240, 248, 252, 248, 248, 252, 244, 0, 0, 0});
    }
    // DXT3 and DXT5 colour blocks have no three-colour mode.
    const QByteArray noAlpha(8, '\xFF');
    // The same swapped ends that gave a mean and black in DXT1 give the two-thirds colours 83 and
    // 165 here. The 8 leading bytes are the explicit alpha block.
    QTest::newRow("DXT3 always four colours")
        << ImageFormat::DXT3 << 4 << noAlpha + swapped + indices
        << bytes({0, 0, 248, 248, 0, 0, 83, 0, 165, 165, 0, 83});
    // A DXT5 alpha block with both ends 255 and all indices 0, so every texel is opaque.
    const QByteArray opaque = bytes({255, 255, 0, 0, 0, 0, 0, 0});
    QTest::newRow("DXT5 always four colours")
        << ImageFormat::DXT5 << 4 << opaque + swapped + indices
        << bytes({0, 0, 248, 248, 0, 0, 83, 0, 165, 165, 0, 83});
}

void TestDdsCodec::colourBlocks()
{
    QFETCH(ImageFormat, format);
    QFETCH(int, height);
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, texels);

    Image image;
    image.width = 4;
    image.height = height;
    image.format = format;
    image.pixels = block;
    QVERIFY(image.uncompress());
    // DXT1 decodes to RGB8 and the others to RGBA8, so texel stride is 3 or 4 bytes.
    const int channels = format == ImageFormat::DXT1 ? 3 : 4;
    QCOMPARE(image.format, format == ImageFormat::DXT1 ? ImageFormat::RGB8 : ImageFormat::RGBA8);
    // A 4x1 level still comes from a full 4x4 block, but only its first row is written.
    QCOMPARE(image.pixels.size(), 4 * height * channels);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(image.pixels.mid(i * channels, 3), texels.mid(i * 3, 3));
    }
    // Rows 1..3 all use index 0.
    if (height == 4) {
        // Texel 15 is the last in row 3, whose index bits are zero.
        QCOMPARE(image.pixels.mid(15 * channels, 3), texels.left(3));
    }
}

void TestDdsCodec::alphaBlocks()
{
    // Indices 0..7 in the first eight texels: 3 bits each, LSB first.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= std::uint64_t(i) << (3 * i);
    }
    // Eight 3-bit indices fill 24 bits, so only the first three of the six index bytes are
    // non-zero.
    QByteArray indexBytes;
    for (int i = 0; i < 6; ++i) {
        indexBytes.append(char((bits >> (8 * i)) & 0xFF));
    }
    // ATI1N decodes to one byte per texel, so the first 8 bytes are texels 0..7 of row 0 and row
    // 1.
    const auto decode = [&](int a0, int a1) {
        Image image;
        image.width = image.height = 4;
        image.format = ImageFormat::ATI1N;
        image.pixels = bytes({a0, a1}) + indexBytes;
        return image.uncompress() ? image.pixels.left(8) : QByteArray();
    };
    // Eight values: (8 - i) a0 + (i - 1) a1 over 7, integer division.
    QCOMPARE(decode(200, 10), bytes({200, 10, 172, 145, 118, 91, 64, 37}));
    // Six values with 0 and 255 at indices 6 and 7.
    QCOMPARE(decode(10, 200), bytes({10, 200, 48, 86, 124, 162, 0, 255}));
    // Equal ends take the six-value mode.
    QCOMPARE(decode(7, 7), bytes({7, 7, 7, 7, 7, 7, 0, 255}));

    Image dxt5;
    dxt5.width = dxt5.height = 4;
    dxt5.format = ImageFormat::DXT5;
    // The DXT5 alpha block comes first, followed by an all-zero colour block.
    dxt5.pixels = bytes({200, 10}) + indexBytes + QByteArray(8, '\0');
    QVERIFY(dxt5.uncompress());
    // Alpha lands in byte 3 of each RGBA texel: texel 2 gets 172 and texel 7 gets 37, as in the
    // ATI1N decode.
    QCOMPARE(at(dxt5, 3), std::uint8_t(200));
    QCOMPARE(at(dxt5, 2 * 4 + 3), std::uint8_t(172));
    QCOMPARE(at(dxt5, 7 * 4 + 3), std::uint8_t(37));
}

void TestDdsCodec::explicitAlphaAndChannelOrder()
{
    Image dxt3;
    dxt3.width = dxt3.height = 4;
    dxt3.format = ImageFormat::DXT3;
    // Texel 0 alpha 1, texel 1 alpha 15, texel 2 alpha 8.
    dxt3.pixels = bytes({0xF1, 0x08, 0, 0, 0, 0, 0, 0}) + QByteArray(8, '\0');
    QVERIFY(dxt3.uncompress());
    // 4-bit alpha, low nibble first, times 17: 1 gives 17, 15 gives 255, 8 gives 136, and the 0
    // from 0x08's high nibble gives 0.
    QCOMPARE(at(dxt3, 3), std::uint8_t(17));
    QCOMPARE(at(dxt3, 7), std::uint8_t(255));
    QCOMPARE(at(dxt3, 11), std::uint8_t(136));
    QCOMPARE(at(dxt3, 15), std::uint8_t(0));

    // ATI2N: the second eight bytes give the first channel.
    Image ati2;
    ati2.width = ati2.height = 4;
    ati2.format = ImageFormat::ATI2N;
    // Two BC4 blocks, constant 30 and constant 220, so every texel is either value.
    ati2.pixels = bytes({30, 30, 0, 0, 0, 0, 0, 0, 220, 220, 0, 0, 0, 0, 0, 0});
    QVERIFY(ati2.uncompress());
    QCOMPARE(ati2.format, ImageFormat::RG8);
    QCOMPARE(ati2.pixels.left(2), bytes({220, 30}));
    QCOMPARE(ati2.pixels.size(), 32);
}

void TestDdsCodec::blocksClipAtEdge()
{
    // A 6x6 DXT1 image with two mips: 2x2 blocks, then 3x3 (one block), 1x1.
    Image image;
    image.width = image.height = 6;
    image.mipCount = 3;
    image.format = ImageFormat::DXT1;
    // Each block has equal ends and zero indices, so it is one solid colour.
    const QByteArray red = bytes({0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    const QByteArray green = bytes({0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
    const QByteArray blue = bytes({0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0});
    const QByteArray white = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    // Level 0 is 2x2 blocks in row order: red top-left, green top-right, blue bottom-left, white
    // bottom-right. Level 1 (3x3) is green and level 2 (1x1) is blue.
    image.pixels = red + green + blue + white + green + blue;
    QVERIFY(image.uncompress());
    // Decoded output keeps only real texels: 36 + 9 + 1, at 3 bytes each.
    QCOMPARE(image.pixels.size(), (36 + 9 + 1) * 3);
    const auto texel = [&](qsizetype offset, int x, int y, int w) {
        return image.pixels.mid(offset + (y * w + x) * 3, 3);
    };
    QCOMPARE(texel(0, 3, 3, 6), bytes({248, 0, 0}));
    // Column 4 falls in the top-right block, whose texels 6 and 7 lie past the width and are
    // dropped.
    QCOMPARE(texel(0, 4, 3, 6), bytes({0, 252, 0}));
    QCOMPARE(texel(0, 3, 4, 6), bytes({0, 0, 248}));
    QCOMPARE(texel(0, 5, 5, 6), bytes({248, 252, 248}));
    // Level 1 starts after 36 × 3 = 108 bytes, and level 2 after 108 + 27 = 135.
    QCOMPARE(texel(108, 2, 2, 3), bytes({0, 252, 0}));
    QCOMPARE(texel(135, 0, 0, 1), bytes({0, 0, 248}));

    // A buffer shorter than its chain is refused, not over-read.
    Image cut = image;
    cut.format = ImageFormat::DXT1;
    // One 8-byte block for a chain that needs 48.
    cut.pixels = red;
    QVERIFY(!cut.uncompress());
    QVERIFY(!Image().uncompress());
}

void TestDdsCodec::unpackConstants()
{
    Image rgb565;
    rgb565.width = 3;
    rgb565.height = 1;
    rgb565.format = ImageFormat::RGB565;
    rgb565.pixels = bytes({0xFF, 0xFF, 0x00, 0xF8, 0x10, 0x84}); // white, red, 16/32/16
    QVERIFY(rgb565.unpack());
    QCOMPARE(rgb565.format, ImageFormat::RGB8);
    // 5- and 6-bit values scale by 255/31 and 255/63 and are truncated: red and blue 16 become
    // 131, green 32 becomes 129.
    QCOMPARE(rgb565.pixels, bytes({255, 255, 255, 255, 0, 0, 131, 129, 131}));

    Image rgba4;
    rgba4.width = 2;
    rgba4.height = 1;
    rgba4.format = ImageFormat::RGBA4;
    // Little-endian 0x4321 holds A, R, G, B nibbles from the high end. Each nibble times 17 gives
    // 68, 51, 34, 17, written in RGBA order.
    rgba4.pixels = bytes({0x21, 0x43, 0xFF, 0x0F}); // A=4 R=3 G=2 B=1; A=0 R=G=B=15
    QVERIFY(rgba4.unpack());
    QCOMPARE(rgba4.pixels, bytes({51, 34, 17, 68, 255, 255, 255, 0}));

    Image rgbe;
    rgbe.width = 2;
    rgbe.height = 1;
    rgbe.format = ImageFormat::RGBE8;
    rgbe.pixels = bytes({200, 100, 50, 0, 128, 64, 1, 137});
    QVERIFY(rgbe.unpack());
    QCOMPARE(rgbe.format, ImageFormat::RGB32F);
    float f[6];
    std::memcpy(f, rgbe.pixels.constData(), sizeof f);
    // Exponent 0 gives zero for all channels, whatever the mantissas.
    QCOMPARE(f[0], 0.0f);
    QCOMPARE(f[2], 0.0f);
    QCOMPARE(f[3], 256.0f); // 128 x 2^(137 - 136)
    QCOMPARE(f[4], 128.0f);
    QCOMPARE(f[5], 2.0f);

    Image other;
    other.width = other.height = 1;
    other.format = ImageFormat::RGB9E5;
    other.pixels = QByteArray(4, '\0');
    // RGB9E5 is loaded but not unpacked. Both calls report failure and leave the format as it was.
    QVERIFY(!other.unpack());
    QCOMPARE(other.format, ImageFormat::RGB9E5);
    QVERIFY(!other.convert());
}

void TestDdsCodec::rgb10a2BothLayouts()
{
    // Red 1023, green 0, blue 512, alpha 3, in the DXGI order (red low) and in
    // the legacy A2R10G10B10 order (red high): both decode the same.
    const std::uint32_t dxgiOrder = 1023u | (0u << 10) | (512u << 20) | (3u << 30);
    const std::uint32_t legacyOrder = 512u | (0u << 10) | (1023u << 20) | (3u << 30);
    QByteArray a(4, '\0');
    QByteArray b(4, '\0');
    putU32(a, 0, dxgiOrder);
    putU32(b, 0, legacyOrder);

    DdsSpec dx10;
    dx10.width = dx10.height = 1;
    dx10.dxgi = 24;
    DdsSpec legacy;
    legacy.width = legacy.height = 1;
    legacy.bitCount = 32;
    legacy.masks[0] = 0x3FF00000;
    legacy.masks[1] = 0xFFC00;
    legacy.masks[2] = 0x3FF;
    legacy.masks[3] = 0xC0000000;
    for (const QByteArray &file : {ddsFile(dx10, a), ddsFile(legacy, b)}) {
        std::optional<Image> image = Image::loadDds(file);
        QVERIFY(image);
        QCOMPARE(image->format, ImageFormat::RGB10A2);
        // Unpacking widens to RGBA16: red 1023 and alpha 3 reach 65535, and blue 512 lands near
        // half of the full range.
        QVERIFY(image->unpack());
        QCOMPARE(image->format, ImageFormat::RGBA16);
        std::uint16_t v[4];
        for (int c = 0; c < 4; ++c) {
            v[c] = qFromLittleEndian<std::uint16_t>(image->pixels.constData() + 2 * c);
        }
        QCOMPARE(v[0], std::uint16_t(65535));
        QCOMPARE(v[1], std::uint16_t(0));
        QCOMPARE(v[2], std::uint16_t((512ull * 0x400FC4) >> 16));
        QCOMPARE(v[3], std::uint16_t(65535));
        QVERIFY(image->convert());
        // Converted to 8 bits, the half-range blue becomes 128.
        QCOMPARE(image->pixels, bytes({255, 0, 128, 255}));
    }
}

void TestDdsCodec::halfFloats_data()
{
    QTest::addColumn<int>("half");
    QTest::addColumn<float>("value");
    QTest::newRow("one") << 0x3C00 << 1.0f;
    QTest::newRow("minus two") << 0xC000 << -2.0f;
    QTest::newRow("largest") << 0x7BFF << 65504.0f;
    QTest::newRow("smallest normal") << 0x0400 << std::ldexp(1.0f, -14);
    QTest::newRow("smallest subnormal") << 0x0001 << std::ldexp(1.0f, -24);
    QTest::newRow("largest subnormal") << 0x03FF << std::ldexp(1023.0f, -24);
    QTest::newRow("zero") << 0x0000 << 0.0f;
    QTest::newRow("infinity") << 0x7C00 << std::numeric_limits<float>::infinity();
    QTest::newRow("minus infinity") << 0xFC00 << -std::numeric_limits<float>::infinity();
    QTest::newRow("third") << 0x3555 << 0.333251953125f;
}

void TestDdsCodec::halfFloats()
{
    QFETCH(int, half);
    QFETCH(float, value);
    QCOMPARE(halfToFloat(std::uint16_t(half)), value);
    // Each row is checked both ways. 0x3555 is exactly 0.333251953125, so the round trip is exact.
    QCOMPARE(int(floatToHalf(value)), half);
}

void TestDdsCodec::convertRules()
{
    QVERIFY(std::isnan(halfToFloat(0x7E00)));
    QCOMPARE(int(floatToHalf(1e6f)), 0x7C00);             // overflow to infinity
    // The smallest subnormal is 2^-24; 2^-26 lies below half of it, so it rounds to zero.
    QCOMPARE(int(floatToHalf(std::ldexp(1.0f, -26))), 0); // below half the smallest subnormal

    // One channel goes to red, green and blue; alpha is opaque.
    Image r8;
    r8.width = 2;
    r8.height = 1;
    r8.format = ImageFormat::R8;
    r8.pixels = bytes({7, 200});
    QVERIFY(r8.convert());
    QCOMPARE(r8.format, ImageFormat::RGBA8);
    QCOMPARE(r8.pixels, bytes({7, 7, 7, 255, 200, 200, 200, 255}));

    // Two channels: blue stays 0.
    Image rg16;
    rg16.width = rg16.height = 1;
    rg16.format = ImageFormat::RG16;
    // 0xFFFF becomes 255 and 0x8080 becomes 128. The output keeps R, G, sets blue 0 and alpha
    // opaque.
    rg16.pixels = bytes({0xFF, 0xFF, 0x80, 0x80});
    QVERIFY(rg16.convert());
    QCOMPARE(rg16.pixels, bytes({255, 128, 0, 255}));

    // Floats clamp to 0..1, then x255 + 0.5 truncated; NaN becomes 0.
    Image rgba32f;
    rgba32f.width = rgba32f.height = 1;
    rgba32f.format = ImageFormat::RGBA32F;
    const float values[4] = {2.0f, -1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    rgba32f.pixels = QByteArray(reinterpret_cast<const char *>(values), sizeof values);
    QVERIFY(rgba32f.convert());
    // 2 clamps to 255, -1 to 0, and 0.5 × 255 + 0.5 = 128. The NaN in alpha becomes 0.
    QCOMPARE(rgba32f.pixels, bytes({255, 0, 128, 0}));

    Image rgb16f;
    rgb16f.width = rgb16f.height = 1;
    rgb16f.format = ImageFormat::RGB16F;
    QByteArray halves(6, '\0');
    qToLittleEndian(std::uint16_t(0x3C00), halves.data());
    qToLittleEndian(std::uint16_t(0x3555), halves.data() + 2);
    qToLittleEndian(std::uint16_t(0xFC00), halves.data() + 4);
    rgb16f.pixels = halves;
    QVERIFY(rgb16f.convert());
    // 1.0 becomes 255, 0.33325 × 255 + 0.5 ≈ 85.5 truncates to 85, and minus infinity clamps to 0.
    // Alpha 255 is added for the missing channel.
    QCOMPARE(rgb16f.pixels, bytes({255, 85, 0, 255}));

    // Formats above 40 and signed ones are refused unchanged.
    Image refused;
    refused.width = refused.height = 1;
    refused.format = ImageFormat::RGBA8S;
    refused.pixels = bytes({1, 2, 3, 4});
    QVERIFY(!refused.convert());
    QVERIFY(!refused.swapChannels());
    QCOMPARE(refused.pixels, bytes({1, 2, 3, 4}));

    Image rgba16;
    rgba16.width = rgba16.height = 1;
    rgba16.format = ImageFormat::RGBA16;
    rgba16.pixels = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    QVERIFY(rgba16.swapChannels());
    // Channels 0 and 2 of 16 bits each swap whole: bytes 1, 2 trade places with 5, 6.
    QCOMPARE(rgba16.pixels, bytes({5, 6, 3, 4, 1, 2, 7, 8}));
}

void TestDdsCodec::toolFixtures_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<int>("mipCount");
    // BC1 compares RGB only, BC4 only red and BC5 red and green. The other channels of those
    // decodes are not part of the format.
    QTest::addColumn<int>("channels"); // channels compared with the reference

    const QString nv = QStringLiteral("nvcompress");
    const struct
    {
        const char *flag;
        ImageFormat f;
        int channels;
    } nvFormats[] = {
        {"-bc1", ImageFormat::DXT1, 3},  {"-bc2", ImageFormat::DXT3, 4},
        {"-bc3", ImageFormat::DXT5, 4},  {"-bc4", ImageFormat::ATI1N, 1},
        {"-bc5", ImageFormat::ATI2N, 2},
    };
    for (const auto &n : nvFormats) {
        // 37x21 has six levels: 37, 18, 9, 4, 2, 1.
        QTest::addRow("nvcompress %s", n.flag)
            << nv << QStringList {QStringLiteral("-fast"), QLatin1String(n.flag)} << n.f << 6
            << n.channels;
        QTest::addRow("nvcompress %s -nomips", n.flag)
            << nv
            << QStringList {QStringLiteral("-fast"), QStringLiteral("-nomips"),
                            QLatin1String(n.flag)}
            << n.f << 1 << n.channels;
    }
    const QString im = QStringLiteral("convert");
    // Uncompressed output from ImageMagick. With alpha off it writes 24-bit RGB instead of RGBA.
    QTest::newRow("convert RGBA8")
        << im << QStringList {QStringLiteral("-define"), QStringLiteral("dds:compression=none")}
        << ImageFormat::RGBA8 << 1 << 4;
    QTest::newRow("convert RGB8") << im
                                  << QStringList {QStringLiteral("-alpha"), QStringLiteral("off"),
                                                  QStringLiteral("-define"),
                                                  QStringLiteral("dds:compression=none")}
                                  << ImageFormat::RGB8 << 1 << 3;
}

void TestDdsCodec::toolFixtures()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(ImageFormat, format);
    QFETCH(int, mipCount);
    QFETCH(int, channels);

    if (tool == QLatin1String("nvcompress") && !mHaveNvcompress) {
        QSKIP("nvcompress is not installed");
    }
    // ImageMagick is needed for every row, because it makes the reference decode.
    if (!mHaveMagick) {
        QSKIP("ImageMagick is not installed");
    }
    // Each row writes its own file, named after its data tag with spaces turned into underscores.
    const QString dds = mDir.filePath(
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
        + QStringLiteral(".dds"));
    // convert takes the input first and the output last; nvcompress takes its options first.
    if (tool == QLatin1String("convert")) {
        QVERIFY(run(tool, QStringList {mSourcePng} + args + QStringList {dds}));
    } else {
        QVERIFY(run(tool, args + QStringList {mSourcePng, dds}));
    }
    const QByteArray file = readAll(dds);
    QString error;
    std::optional<Image> image = Image::loadDds(file, &error);
    QVERIFY2(image, qPrintable(error));
    QCOMPARE(image->format, format);
    QCOMPARE(image->width, 37);
    QCOMPARE(image->height, 21);
    QCOMPARE(image->mipCount, mipCount);
    // The chain must account for every byte after the 128-byte header, so these tool files carry
    // no DX10 header and no trailing data.
    QCOMPARE(image->getMipMappedSize(0, image->mipCount), std::int64_t(file.size() - 128));

    // The reference decode of level 0: ImageMagick where it reads the format,
    // else nvdecompress's picture read back through ImageMagick.
    QByteArray reference = magickRgba(dds);
    if (reference.isEmpty()) {
        // nvdecompress writes a .tga beside the .dds, which is then read through ImageMagick.
        QVERIFY(run(QStringLiteral("nvdecompress"), {dds}));
        QString tga = dds;
        tga.replace(QStringLiteral(".dds"), QStringLiteral(".tga"));
        reference = magickRgba(tga);
        if (format == ImageFormat::ATI2N) {
            // The decoder here puts the second block into the first channel;
            // nvdecompress puts the first block into red.
            for (qsizetype i = 0; i + 4 <= reference.size(); i += 4) {
                std::swap(reference[i], reference[i + 1]);
            }
        }
    }
    // 37 × 21 texels × 4 bytes = 3108, level 0 only.
    QCOMPARE(reference.size(), qsizetype(37 * 21 * 4));

    if (isCompressedFormat(image->format)) {
        QVERIFY(image->uncompress());
    }
    QVERIFY(image->convert());
    // convert turns every level into RGBA8, not just level 0.
    QCOMPARE(image->pixels.size(), qsizetype(image->getPixelCount(0, mipCount) * 4));
    // Block formats lose precision against a different decoder, so up to 8 per channel is allowed.
    // Uncompressed data must match exactly.
    const int tolerance = isCompressedFormat(format) ? 8 : 0;
    const int worst = maxChannelDifference(*image, reference, channels);
    QVERIFY2(worst <= tolerance,
             qPrintable(QStringLiteral("worst channel difference %1").arg(worst)));
}

void TestDdsCodec::toolCubeMaps()
{
    if (!mHaveNvcompress) {
        QSKIP("nvcompress is not installed");
    }
    QStringList faces;
    const QRgb colours[6] = {qRgb(200, 10, 10),  qRgb(10, 200, 10),  qRgb(10, 10, 200),
                             qRgb(200, 200, 10), qRgb(10, 200, 200), qRgb(200, 10, 200)};
    for (int f = 0; f < 6; ++f) {
        QImage face(8, 8, QImage::Format_RGB32);
        face.fill(colours[f]);
        faces << mDir.filePath(QStringLiteral("face%1.png").arg(f));
        QVERIFY(face.save(faces.last()));
    }
    const QString cube = mDir.filePath(QStringLiteral("cube.dds"));
    // nvassemble writes the six faces as one uncompressed cube, and nvcompress re-encodes it as
    // BC1 with a mip chain.
    QVERIFY(run(QStringLiteral("nvassemble"), QStringList {QStringLiteral("-cube")} + faces
                                                  + QStringList {QStringLiteral("-o"), cube}));
    const QString cubeDxt1 = mDir.filePath(QStringLiteral("cube-dxt1.dds"));
    QVERIFY(run(QStringLiteral("nvcompress"),
                {QStringLiteral("-fast"), QStringLiteral("-bc1"), cube, cubeDxt1}));

    // nvassemble: X8R8G8B8, one level; nvcompress: DXT1, each face with four levels.
    for (const QString &path : {cube, cubeDxt1}) {
        std::optional<Image> image = Image::loadDds(readAll(path));
        QVERIFY(image);
        QVERIFY(image->isCube());
        // 8x8 gives four levels: 8, 4, 2, 1.
        QCOMPARE(image->mipCount, path == cube ? 1 : 4);
        if (isCompressedFormat(image->format)) {
            QVERIFY(image->uncompress());
        }
        QVERIFY(image->convert());
        for (int level = 0; level < image->mipCount; ++level) {
            const std::int64_t offset = image->levelOffset(level);
            // After conversion each level holds six faces of equal size, one after another. The
            // first texel of face f is therefore at offset + f × faceSize.
            const std::int64_t faceSize = image->levelSize(level) / 6;
            for (int f = 0; f < 6; ++f) {
                const qsizetype p = qsizetype(offset + f * faceSize);
                QVERIFY(std::abs(at(*image, p) - qRed(colours[f])) <= 8);
                QVERIFY(std::abs(at(*image, p + 1) - qGreen(colours[f])) <= 8);
                QVERIFY(std::abs(at(*image, p + 2) - qBlue(colours[f])) <= 8);
                // Both the padding byte of the uncompressed cube and BC1's opaque colours must
                // come out as alpha 255.
                QCOMPARE(at(*image, p + 3), std::uint8_t(255));
            }
        }
    }
}

void TestDdsCodec::textureSize()
{
    DdsSpec s;
    s.width = 640;
    s.height = 48;
    // A bare 128-byte header with no pixel format: the size is read from the header alone.
    const QByteArray header = ddsFile(s, {});
    const DdsTextureSize size = ddsTextureSize(header);
    QCOMPARE(size.width, 640u);
    QCOMPARE(size.height, 48u);
    // Anything that is not a whole header with the right magic gives 0x0.
    QCOMPARE(ddsTextureSize(header.left(127)).width, 0u);
    QCOMPARE(ddsTextureSize(QByteArray()).height, 0u);
    QByteArray png = header;
    png[0] = 'P';
    QCOMPARE(ddsTextureSize(png).width, 0u);
    QCOMPARE(ddsTextureSize(png).height, 0u);
}

void TestDdsCodec::textureSizeSharesDecoderChecks()
{
    // Sizes the decoder refuses are no size: the bake would make a framebuffer of them.
    const auto refused = [](std::uint32_t w, std::uint32_t h, std::uint32_t d,
                            std::uint32_t caps2) {
        DdsSpec s;
        s.fourCC = "DXT1";
        s.width = w;
        s.height = h;
        s.depth = d;
        s.caps2 = caps2;
        const QByteArray header = ddsFile(s, {});
        const DdsTextureSize size = ddsTextureSize(header);
        QString error;
        // 64 KiB of pixels is enough for any size that passes, so a refusal can only come from the
        // range check.
        const bool decodes = bool(Image::loadDds(header + pattern(1 << 16), &error));
        // True only when the size reader and the decoder both reject the header, and the decoder
        // does so with the range message.
        return size.width == 0 && size.height == 0 && !decodes && error.contains("is outside");
    };
    QVERIFY(refused(0, 48, 0, 0));
    QVERIFY(refused(640, 0, 0, 0));
    QVERIFY(refused(16385, 4, 0, 0));
    QVERIFY(refused(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0));
    QVERIFY(refused(4, 4, 0x80000000u, 0));
    // A cube map's depth field is not its depth.
    QVERIFY(!refused(4, 4, 0x80000000u, 0x200));

    // The pixel format is not needed: a DX10 file cut after 128 bytes still has its size.
    DdsSpec dx10;
    dx10.dxgi = 71;
    dx10.width = 16384;
    dx10.height = 8;
    const DdsTextureSize size = ddsTextureSize(ddsFile(dx10, {}).left(128));
    // 16384 is accepted, the upper bound that 16385 exceeds.
    QCOMPARE(size.width, 16384u);
    QCOMPARE(size.height, 8u);
}

void TestDdsCodec::thumbnail()
{
    // 2x2 DX10 RGBA8: top row black, bottom row full red weight.
    DdsSpec s;
    s.width = s.height = 2;
    s.dxgi = 28;
    const QByteArray pixels = bytes({0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
    // The armour colour is what shows where the texture's weight is zero.
    const glm::vec4 armour(10, 20, 30, 255);
    // Only c0 mixes in; the others have no strength.
    const std::array<glm::vec4, 4> colours = {glm::vec4(250, 100, 50, 255), glm::vec4(0, 0, 0, 0),
                                              glm::vec4(0, 0, 0, 0), glm::vec4(0, 0, 0, 0)};
    const QImage swatch = ddsThumbnail(ddsFile(s, pixels), armour, colours);
    QVERIFY(!swatch.isNull());
    // The swatch is always 128x128, whatever the texture's size.
    QCOMPARE(swatch.size(), QSize(128, 128));
    QCOMPARE(swatch.format(), QImage::Format_ARGB32_Premultiplied);
    // Mirrored vertically: the image's first row ends at the bottom.
    QCOMPARE(swatch.pixel(0, 127), qRgb(10, 20, 30));
    // The top of the swatch comes from the texture's second row, where full red weight gives c0
    // exactly.
    QCOMPARE(swatch.pixel(127, 0), qRgb(250, 100, 50));

    // Half the weight of a half-strength colour: a quarter of the way.
    const QByteArray half = bytes({128, 0, 0, 0});
    s.width = s.height = 1;
    const std::array<glm::vec4, 4> weak = {glm::vec4(210, 20, 30, 128), glm::vec4(0), glm::vec4(0),
                                           glm::vec4(0)};
    const QImage mixed = ddsThumbnail(ddsFile(s, half), armour, weak);
    // Weight 128/255 times strength 128/255 ≈ 0.252, so red moves from 10 toward 210 by about 50.
    // Green and blue already match the armour.
    const float t = (128 / 255.0f) * (128 / 255.0f);
    QCOMPARE(mixed.pixel(64, 64), qRgb(int(10 + 200 * t), 20, 30));

    // An odd width, whose RGB rows are not 32-bit aligned.
    DdsSpec odd;
    odd.width = 3;
    odd.height = 2;
    // A single 8-bit channel, 3 bytes per row: a black row, then a full-weight row.
    odd.bitCount = 8;
    const QImage oddSwatch =
        ddsThumbnail(ddsFile(odd, bytes({0, 0, 0, 255, 255, 255})), armour, colours);
    QCOMPARE(oddSwatch.pixel(127, 0), qRgb(250, 100, 50));
    QCOMPARE(oddSwatch.pixel(127, 127), qRgb(10, 20, 30));

    // Colours beyond 0..255 in a game file saturate instead of wrapping.
    const std::array<glm::vec4, 4> loud = {glm::vec4(400, -50, 30, 255), glm::vec4(0), glm::vec4(0),
                                           glm::vec4(0)};
    // Red 400 saturates at 255 and green -50 at 0, while blue stays 30.
    QCOMPARE(ddsThumbnail(ddsFile(s, bytes({255, 0, 0, 0})), armour, loud).pixel(0, 0),
             qRgb(255, 0, 30));

    // Bytes that are not a DDS file give a null QImage, not an exception.
    QVERIFY(ddsThumbnail(QByteArray("not a texture"), armour, colours).isNull());
}

void TestDdsCodec::gameFileHelpers()
{
    // A FileManager exists for as long as the path-based helpers below are called.
    FileManager files;
    DdsSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 8;
    const QString path = mDir.filePath(QStringLiteral("camo.dds"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ddsFile(s, bytes({0, 0, 0, 0, 0, 0})));
    out.close();

    const DdsTextureSize size = ddsTextureSize(path);
    QCOMPARE(size.width, 3u);
    QCOMPARE(size.height, 2u);
    const glm::vec4 armour(10, 20, 30, 255);
    const std::array<glm::vec4, 4> colours = {glm::vec4(255), glm::vec4(0), glm::vec4(0),
                                              glm::vec4(0)};
    // The path overload returns a heap QImage the caller owns, so it is wrapped to be freed.
    const std::unique_ptr<QImage> swatch(ddsThumbnail(path, armour, colours));
    QVERIFY(swatch);
    QCOMPARE(swatch->pixel(5, 5), qRgb(10, 20, 30)); // black texture: the armour colour

    const QString missing = mDir.filePath(QStringLiteral("missing.dds"));
    QCOMPARE(ddsTextureSize(missing).width, 0u);
    // Failures on the path overloads are 0 for the size and a null pointer for the thumbnail.
    QCOMPARE(ddsThumbnail(missing, armour, colours), nullptr);

    const QString shortFile = mDir.filePath(QStringLiteral("short.dds"));
    QFile cut(shortFile);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // 100 bytes is short of the 128-byte header, so both helpers treat it as unreadable.
    cut.write(ddsFile(s, {}).left(100));
    cut.close();
    QCOMPARE(ddsTextureSize(shortFile).width, 0u);
    QCOMPARE(ddsThumbnail(shortFile, armour, colours), nullptr);
}

// Runs the tests under a QCoreApplication. QImage needs no GUI, and the moc include supplies the
// Q_OBJECT code for the class in this file.
QTEST_GUILESS_MAIN(TestDdsCodec)
#include "test_ddscodec.moc"
