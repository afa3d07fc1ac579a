// The DXT1 writer, the bake's output path and the bake's draw on an offscreen
// context. Written files are read back with NVIDIA's and ImageMagick's tools only.
#include "render/camobake.h"
#include "render/shaderloader.h"
#include "render/textureloader.h"

#include "offscreengl.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Waits up to 60 s for the tool, then returns its standard output and error joined, for use in
// checks and failure messages. The exit code is not examined.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// A DDS decoded by nvdecompress and turned into an image by ImageMagick.
QImage decodeWithTools(const QString &dds)
{
    // The decoder writes its result next to the input with a .tga suffix, which the following
    // lines rely on.
    run(QStringLiteral("nvdecompress"), {dds});
    QString tga = dds;
    tga.replace(QStringLiteral(".dds"), QStringLiteral(".tga"));
    const QString png = dds + QStringLiteral(".png");
    run(QStringLiteral("convert"), {tga, png});
    // Converted to RGB32 so each pixel compares as an opaque QColor.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The bytes a DXT1 chain takes: 8 per 4 x 4 block, every level down to 1 x 1.
qint64 dxt1Bytes(int width, int height, int levels)
{
    // Partial blocks round up: for 64 x 32 with 7 levels, the sizes are 1024, 256, 64, 16, 8, 8
    // and 8 bytes, 1384 in all.
    qint64 bytes = 0;
    for (int level = 0; level < levels; ++level) {
        bytes += qint64((width + 3) / 4) * ((height + 3) / 4) * 8;
        // Each level halves both sides but never goes below 1, so 2 x 1 becomes 1 x 1.
        width = qMax(1, width / 2);
        height = qMax(1, height / 2);
    }
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opened for writing in its constructor, so it looks writable, yet every write reports -1. This
// exercises the writer's handling of a failed write.
class FailingDevice : public QIODevice
{
public:
    FailingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

GLuint upload(QOpenGLFunctions_3_2_Core *gl, int width, int height,
              const std::vector<quint32> &rgba)
{
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The words are read in memory order as R, G, B, A bytes.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
    // The loader's bind sets its trilinear filter: the chain must be complete.
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

} // namespace

class TestCamoBakeGl : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;

private slots:
    // Rows give a mod folder, a game path and the expected output. Backslashes become slashes and
    // . and .. are resolved. Any result outside the mod folder, an absolute game path or an empty
    // mod folder gives an empty string.
    void outputStaysInTheModFolder_data()
    {
        QTest::addColumn<QString>("mod");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("expected");
        QTest::newRow("game path") << "/m/od"
                                   << "vehicles/a/Hull_AM.dds"
                                   << "/m/od/vehicles/a/Hull_AM.dds";
        QTest::newRow("backslashes, dots") << "/m/od/"
                                           << "vehicles\\a\\.\\b\\..\\x.dds"
                                           << "/m/od/vehicles/a/x.dds";
        QTest::newRow("non-ASCII") << "/m/Möd"
                                   << "vehicles/ä.dds"
                                   << "/m/Möd/vehicles/ä.dds";
        QTest::newRow("climbs out") << "/m/od"
                                    << "vehicles/../../x.dds"
                                    << "";
        QTest::newRow("sibling folder") << "/m/od"
                                        << "../od2/x.dds"
                                        << "";
        QTest::newRow("absolute") << "/m/od"
                                  << "/etc/x.dds"
                                  << "";
        QTest::newRow("no mod folder") << ""
                                       << "vehicles/x.dds"
                                       << "";
    }

    void outputStaysInTheModFolder()
    {
        QFETCH(QString, mod);
        QFETCH(QString, game);
        QFETCH(QString, expected);
        // The expected path is converted to native separators, because the function returns native
        // separators on every platform.
        QCOMPARE(bakeOutputPath(mod, game), QDir::toNativeSeparators(expected));
    }

    void ddsFileKeepsColoursLayoutAndMips()
    {
        // Red on the left, blue on the right, in memory order B, G, R, A.
        const int width = 64;
        const int height = 32;
        // Width × height × 4 bytes; p[0] is blue and p[2] red.
        std::vector<quint8> bgra(std::size_t(width * height * 4));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                quint8 *p = &bgra[std::size_t((y * width + x) * 4)];
                p[0] = x < width / 2 ? 0 : 255;
                p[1] = 0;
                p[2] = x < width / 2 ? 255 : 0;
                p[3] = 255;
            }
        }
        // A non-ASCII file name checks that the path reaches the tools unchanged.
        const QString path = mTemp.filePath(QStringLiteral("Wäll.dds"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(saveDdsFile(file, bgra.data(), width, height, true));
        file.close();
        const QString info = run(QStringLiteral("nvddsinfo"), {path});
        QVERIFY2(info.contains(QStringLiteral("FourCC: 'DXT1'")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Width: 64")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Height: 32")), qPrintable(info));
        // 64 x 32 halves down to 1 x 1 in six steps, giving seven levels.
        QVERIFY2(info.contains(QStringLiteral("Mipmap count: 7")), qPrintable(info));
        // A 128-byte header followed by the whole DXT1 chain, with nothing after it.
        QCOMPARE(QFileInfo(path).size(), 128 + dxt1Bytes(width, height, 7));

        const QImage decoded = decodeWithTools(path);
        QCOMPARE(decoded.size(), QSize(width, height));
        // The probes sit well away from the colour boundary at x 32, inside blocks of a single
        // colour, so compression cannot blend them.
        QCOMPARE(QColor(decoded.pixel(4, 4)), QColor(255, 0, 0));
        QCOMPARE(QColor(decoded.pixel(60, 28)), QColor(0, 0, 255));

        const QString single = mTemp.filePath(QStringLiteral("single.dds"));
        QFile singleFile(single);
        QVERIFY(singleFile.open(QIODevice::WriteOnly));
        // With mipmaps off, only the top level is written: 128 + 1024 bytes.
        QVERIFY(saveDdsFile(singleFile, bgra.data(), width, height, false));
        singleFile.close();
        QCOMPARE(QFileInfo(single).size(), 128 + dxt1Bytes(width, height, 1));
    }

    void failedWritesLeaveTheOldFile()
    {
        const QString dir = mTemp.filePath(QStringLiteral("failures"));
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/old.dds");
        const QByteArray old("the user's own file");
        QFile file(path);
        // A user file with known bytes, used to check that failed saves leave it alone.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        const quint32 pixel[16] = {};
        QFile target(path);
        // Opened for appending, so any bytes the writer put out would show up after the old
        // contents.
        QVERIFY(target.open(QIODevice::Append));
        // A zero size, a zero height or a null pixel pointer is rejected before anything is
        // written.
        QVERIFY(!saveDdsFile(target, pixel, 0, 0, true));
        QVERIFY(!saveDdsFile(target, pixel, 4, 0, true));
        QVERIFY(!saveDdsFile(target, nullptr, 4, 4, true));
        target.close();
        QCOMPARE(readAll(path), old);
        FailingDevice failing;
        // A device whose writes fail makes the save report failure.
        QVERIFY(!saveDdsFile(failing, pixel, 4, 4, true));
        const QString folder = dir + QStringLiteral("/folder.dds");
        QVERIFY(QDir().mkpath(folder));
        QFile folderFile(folder);
        // A folder with the file's name cannot be opened for writing; the save must then fail and
        // leave the folder in place.
        QVERIFY(!folderFile.open(QIODevice::WriteOnly));
        QVERIFY(!saveDdsFile(folderFile, pixel, 4, 4, true));
        QVERIFY(QFileInfo(folder).isDir());
        // Hidden entries are listed too, so a leftover temporary file would also make this check
        // fail.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("old.dds")});
    }

    void bakeDrawsTheCamouflageOutsideTheMask()
    {
        std::unique_ptr<QOpenGLContext> context;
        std::unique_ptr<QOffscreenSurface> surface;
        QOpenGLFunctions_3_2_Core *gl = nullptr;
        HULLSCOPE_REQUIRE_OFFSCREEN_GL(context, surface, gl);
        ShaderLoader shaders(nullptr, QStringLiteral(HULLSCOPE_SOURCE_DIR "/data/shaders/glsl150"));
        QVERIFY(shaders.buildShaders());
        TextureLoader textures(nullptr, QStringLiteral(HULLSCOPE_SOURCE_DIR "/data"));
        // Texel for texel, so that every probe below is exact.
        textures.minFilter = GL_NEAREST;
        textures.magFilter = GL_NEAREST;
        textures.anisotropy = 0.0f;

        // Diffuse: grey, its first row (t = 0) green. Mask: white on the left half.
        // Camouflage: full red channel everywhere.
        const int w = 8;
        const int h = 4;
        std::vector<quint32> diffuse(w * h, 0xff808080u);
        for (int x = 0; x < w; ++x) {
            diffuse[std::size_t(x)] = 0xff00ff00u;
        }
        std::vector<quint32> mask(w * h);
        // Columns 0 to 3 are white in the mask and columns 4 to 7 black.
        for (int i = 0; i < w * h; ++i) {
            mask[std::size_t(i)] = i % w < w / 2 ? 0xffffffffu : 0xff000000u;
        }
        textures.tankTextures.insert(QStringLiteral("d.dds"), upload(gl, w, h, diffuse));
        textures.tankTextures.insert(QStringLiteral("m.dds"), upload(gl, w, h, mask));
        // The words have only the red byte set, so the camouflage's red channel is full everywhere
        // and its alpha is zero.
        const std::vector<quint32> red(16, 0x000000ffu);
        const GLuint camo = upload(gl, 4, 4, red);

        CamoBakeJob job;
        job.diffusePath = QStringLiteral("d.dds");
        job.exclusionPath = QStringLiteral("m.dds");
        job.camoTexture = camo;
        job.tiling = glm::vec4(1, 1, 0, 0);
        // Colour slot 0 is pure blue at full strength, on a 0 to 255 scale.
        job.colors[0] = glm::vec4(0, 0, 255, 255); // pure blue, full strength
        QVERIFY(createBakeFramebuffer(job, w, h));
        createBakeQuad(job);
        // The viewport matches the 8 x 4 framebuffer, so one fragment lands on each texel.
        gl->glViewport(0, 0, w, h);
        QVERIFY(job.framebuffer->bind());
        renderBake(job);
        std::vector<quint32> out(w * h);
        // Read back as bytes R, G, B, A; row 0 of the result holds texture row t = 0.
        gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        // Any GL error raised by the bake or the read-back fails the test here.
        QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
        job.framebuffer->release();
        // Little-endian RGBA words: 0xAABBGGRR.
        QCOMPARE(out[0], 0xffff0000u);                      // camouflaged: blue
        QCOMPARE(out[w - 1], 0xff00ff00u);                  // excluded, first row: green
        QCOMPARE(out[std::size_t(w * h - 1)], 0xff808080u); // excluded: grey
        QCOMPARE(out[std::size_t(w * (h - 1))], 0xffff0000u);
        gl->glDeleteTextures(1, &camo);
        job = CamoBakeJob();
    }
};

QTEST_MAIN(TestCamoBakeGl)
#include "test_camobake_gl.moc"
