/*
 * Runs the texture loader against a real offscreen OpenGL context. A temporary tree with bin_x64,
 * data and mod folders mirrors the program's layout, DDS files are made on the fly by an external
 * compressor, and packed .texformat files by a Python script from the source tree. initTestCase
 * builds the tree, services and context once; init gives every case a fresh TextureLoader, and
 * cleanup destroys it with the main context current and no GL error pending. The cases read
 * textures back through GL queries to check name caching, retrying of failed files, context-bound
 * deletion, filter settings, HD companions joined above the regular mips, and loading from the
 * sample game's packages.
 */
#include "core/dialogs.h"
#include "core/filemanager.h"
#include "core/log.h"
#include "core/settings.h"
#include "render/offscreengl.h"
#include "render/textureloader.h"

#include "support/servicestack.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// Token values of the EXT_texture_filter_anisotropic extension, defined only when the GL headers
// lack them.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace {

// Folders fixed at build time: the sample game tree with its packages, and the source tree holding
// data/ textures and tools/.
const QString kSample = QStringLiteral(HULLSCOPE_SAMPLE_GAME_DIR);
const QString kSource = QStringLiteral(HULLSCOPE_SOURCE_DIR);

// True only if the program finishes within 60 seconds, exits normally and returns 0; stdin is
// closed after any input so a tool reading it sees end of file, and stdout is captured even on
// failure.
bool run(const QString &program, const QStringList &args, const QByteArray &input = {},
         QByteArray *output = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
    }
    p.closeWriteChannel();
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output) {
        *output = p.readAllStandardOutput();
    }
    return ok;
}

// Creates the parent folders first; true only if the whole payload was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Empty on open failure, so callers checking isEmpty treat an unreadable file as missing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int countOf(const QString &haystack, const QString &needle)
{
    return haystack.count(needle);
}

} // namespace

class TestTextureLoaderGl : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceStack<Log, FileManager, Settings>> mServices;

private slots:
    // QTest calls initTestCase once before all cases and cleanupTestCase once after; init and
    // cleanup wrap every case.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void programTexturesAndShutdown();
    void namesShareOneCacheEntry();
    void missingAndBrokenFilesAreRetried();
    void findAndNameAndClear();
    void deleteTextureOnlyInItsContext();
    void bindAppliesTheChosenFilter();
    void filterQueryLeavesOtherErrorsPending();
    void highDefinitionCompanion_data();
    void highDefinitionCompanion();
    void companionInAnyLetterCase();
    void packagesOnlySwitch();
    void sampleTankTexturesLoad();

private:
    // Absolute path under the temporary mod folder, which the settings name as the mod path.
    QString mod(const QString &name) const { return mRoot.filePath(QStringLiteral("mod/") + name); }
    QString log() const { return Log::instance()->allText; }
    // Clears both the full text and the per-level lines, so later text(level) checks and counts
    // see only what follows.
    void clearLog()
    {
        Log::instance()->allText.clear();
        Log::instance()->linesByLevel.clear();
    }
    QString makeDds(const QString &name, int size, bool mips);
    QByteArray packedXml(const QByteArray &plain);
    std::vector<unsigned char> texels(GLuint texture, int level, int *w, int *h);
    GLint levelParameter(GLuint texture, int level, GLenum pname);
    GLint textureParameter(GLuint texture, GLenum pname);

    // Temporary root holding bin_x64, data, mod and the PNG sources; QTemporaryDir removes it when
    // the test object is destroyed.
    QTemporaryDir mRoot;
    std::unique_ptr<QOpenGLContext> mContext;
    std::unique_ptr<QOffscreenSurface> mSurface;
    // GL 3.2 core functions for mContext, filled in initTestCase; init fails every case while it
    // is null.
    QOpenGLFunctions_3_2_Core *gl = nullptr;
    // Recreated by init for each case and destroyed in cleanup, so no cache survives from one case
    // to the next.
    std::unique_ptr<TextureLoader> mLoader;
};

void TestTextureLoaderGl::initTestCase()
{
    QVERIFY(mRoot.isValid());
    const QString bin = mRoot.filePath(QStringLiteral("bin_x64"));
    const QString data = mRoot.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data) && QDir().mkpath(mod(QString())));
    // The program's "../data/" files resolve against its folder.
    QVERIFY(QDir::setCurrent(bin));
    // The loader's two program textures are copied from the source tree into data/, where the
    // ../data/ paths reach them from bin_x64.
    for (const char *name : {"NoTexture.dds", "grid.dds"}) {
        QVERIFY(QFile::copy(kSource + QStringLiteral("/data/") + QLatin1String(name),
                            data + QLatin1Char('/') + QLatin1String(name)));
    }
    // Minimal settings: the game path is none, the mod path is the temporary mod folder, and the
    // filter starts at Trilinear, which the filter cases restore before they end.
    QVERIFY(writeFile(data + QStringLiteral("/settings.cfg"),
                      "<Settings><Version>1</Version><Paths><BrastelPath>none</BrastelPath>"
                      "<ModPath>"
                          + mod(QString()).toUtf8()
                          + "</ModPath></Paths><Common><TextureFilter>Trilinear"
                            "</TextureFilter></Common></Settings>"));
    // Every message box answers Ok at once, so no dialog waits for a user during the run.
    setMessageBoxHandler([](const MessageBoxRequest &) { return int(QMessageBox::Ok); });
    mServices = std::make_unique<ServiceStack<Log, FileManager, Settings>>();
    // modPath is also set directly on the live settings once the services exist.
    Settings::instance()->modPath = mod(QString());

    // Sets up mContext, mSurface and gl, through which all the GL calls below go.
    HULLSCOPE_REQUIRE_OFFSCREEN_GL(mContext, mSurface, gl);

    // A 128x128 gradient: red is 2x, green 2y, blue x XOR y, e.g. pixel (3,5) is (6,10,6); all
    // values stay within 0..254, and makeDds scales the image to each size it needs.
    QImage img(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            img.setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 0xFF));
        }
    }
    QVERIFY(img.save(mRoot.filePath(QStringLiteral("source.png"))));
}

void TestTextureLoaderGl::cleanupTestCase()
{
    // The loader goes first, while its context is still current and the services it logs through
    // still exist.
    mLoader.reset();
    mServices.reset();
    if (mContext) {
        mContext->doneCurrent();
    }
}

void TestTextureLoaderGl::init()
{
    // Every case needs GL and must start with no GL error pending.
    QVERIFY(gl);
    mLoader = std::make_unique<TextureLoader>();
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    // Log lines from the loader's construction are dropped so each case counts only its own.
    clearLog();
}

void TestTextureLoaderGl::cleanup()
{
    // A case that failed in another context must not take the next cases with it.
    if (mContext) {
        // Switches back to the main context first, since a case may leave another one current and
        // the loader's textures belong to this one.
        QVERIFY(mContext->makeCurrent(mSurface.get()));
    }
    mLoader.reset();
    if (gl) {
        // Destroying the loader must itself leave no GL error.
        QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    }
}

QString TestTextureLoaderGl::makeDds(const QString &name, int size, bool mips)
{
    // Scaled PNGs are cached per size, e.g. source64.png, and reused by later calls.
    const QString png = mRoot.filePath(QStringLiteral("source%1.png").arg(size));
    if (!QFile::exists(png)) {
        QImage(mRoot.filePath(QStringLiteral("source.png"))).scaled(size, size).save(png);
    }
    const QString path = mod(name);
    QDir().mkpath(QFileInfo(path).path());
    // BC1 compression; without -nomips the tool builds the full chain, so a 64-texel file has
    // levels 0 to 6.
    QStringList args {QStringLiteral("-fast"), QStringLiteral("-bc1")};
    if (!mips) {
        args << QStringLiteral("-nomips");
    }
    args << png << path;
    // An empty return means the tool is missing or failed; every caller checks for it.
    if (!run(QStringLiteral("nvcompress"), args)) {
        return {};
    }
    return path;
}

QByteArray TestTextureLoaderGl::packedXml(const QByteArray &plain)
{
    // Returns empty if writing the input or running the packer fails.
    const QString in = mRoot.filePath(QStringLiteral("plain.xml"));
    const QString out = mRoot.filePath(QStringLiteral("packed.xml"));
    if (!writeFile(in, plain)
        || !run(QStringLiteral("python3"), {kSource + QStringLiteral("/tools/formats/packedxml.py"),
                                            QStringLiteral("pack"), in, out})) {
        return {};
    }
    return readAll(out);
}

std::vector<unsigned char> TestTextureLoaderGl::texels(GLuint texture, int level, int *w, int *h)
{
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
    // Four bytes per texel for GL_RGBA/GL_UNSIGNED_BYTE; pack alignment 1 keeps rows tightly
    // packed to match this buffer size.
    std::vector<unsigned char> out(size_t(*w) * size_t(*h) * 4);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // The binding on the active unit is reset to 0 so later code sees no leftover binding.
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

GLint TestTextureLoaderGl::levelParameter(GLuint texture, int level, GLenum pname)
{
    // -1 stays if the query writes nothing, as GL leaves outputs untouched on error.
    GLint value = -1;
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, level, pname, &value);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

GLint TestTextureLoaderGl::textureParameter(GLuint texture, GLenum pname)
{
    GLint value = -1;
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

void TestTextureLoaderGl::programTexturesAndShutdown()
{
    // The fallback and grid textures exist as soon as the loader is built and sit in
    // sharedTextures, while the tank cache starts empty.
    const GLuint missing = mLoader->noTexture;
    const GLuint grid = mLoader->gridTexture;
    QVERIFY(missing != 0 && grid != 0 && missing != grid);
    QVERIFY(gl->glIsTexture(missing) && gl->glIsTexture(grid));
    QCOMPARE(mLoader->sharedTextures.size(), 2);
    QVERIFY(mLoader->tankTextures.isEmpty());

    // The missing-texture look is a hard checker, magenta and black squares of 32.
    int w = 0;
    int h = 0;
    const std::vector<unsigned char> t = texels(missing, 0, &w, &h);
    QCOMPARE(w, 256);
    QCOMPARE(h, 256);
    // at(x,y) points to texel (x,y)'s RGBA bytes; with 32-texel squares, (0,0) and (40,40) fall in
    // black squares and (40,0) and (0,40) in magenta ones, within a tolerance of 8.
    const auto at = [&](int x, int y) { return &t[(size_t(y) * w + x) * 4]; };
    QVERIFY(at(0, 0)[0] < 8 && at(0, 0)[1] < 8 && at(0, 0)[2] < 8);
    QVERIFY(at(40, 0)[0] > 247 && at(40, 0)[1] < 8 && at(40, 0)[2] > 247);
    QVERIFY(at(0, 40)[0] > 247 && at(40, 40)[0] < 8);
    // MAX_LEVEL above 0 shows the fallback carries a mip chain.
    QVERIFY(textureParameter(missing, GL_TEXTURE_MAX_LEVEL) > 0);

    // The grid path is the shared cache's key for gridTexture, so the shared lookup returns it,
    // while the tank cache loads the same file as a new texture.
    QCOMPARE(mLoader->getSharedTexture(QStringLiteral("../data/grid.dds")), grid);
    const GLuint tank = mLoader->getTexture(QStringLiteral("../data/grid.dds"));
    QVERIFY(tank != grid && gl->glIsTexture(tank));

    clearLog();
    // Destroying the loader deletes program, shared and tank textures alike, logs its shutdown and
    // clears the singleton.
    mLoader.reset();
    QVERIFY(!gl->glIsTexture(missing));
    QVERIFY(!gl->glIsTexture(grid));
    QVERIFY(!gl->glIsTexture(tank));
    QVERIFY(log().contains(QStringLiteral("Texture Loader shutdown.")));
    QVERIFY(!TextureLoader::instance());
}

void TestTextureLoaderGl::namesShareOneCacheEntry()
{
    QVERIFY(!makeDds(QStringLiteral("parts/hull.dds"), 64, true).isEmpty());
    // Names are normalised before lookup: surrounding whitespace goes and the extension, .tga,
    // .dds or none, becomes .dds, so all four spellings share the key parts/hull.dds and the file
    // is read once.
    const GLuint hull = mLoader->getTexture(QStringLiteral("parts/hull.tga"));
    QVERIFY(hull != 0 && hull != mLoader->noTexture);
    QCOMPARE(mLoader->getTexture(QStringLiteral("parts/hull")), hull);
    QCOMPARE(mLoader->getTexture(QStringLiteral(" parts/hull.dds\n")), hull);
    QCOMPARE(mLoader->getTexture(QStringLiteral("parts/hull.tga ")), hull);
    QCOMPARE(countOf(log(), QStringLiteral("Loading Texture: parts/hull.dds")), 1);
    QCOMPARE(mLoader->tankTextures.keys(), QStringList {QStringLiteral("parts/hull.dds")});
    // A 64-texel chain has 7 levels, 64 down to 1, so MAX_LEVEL is 6.
    QCOMPARE(levelParameter(hull, 0, GL_TEXTURE_WIDTH), 64);
    QCOMPARE(textureParameter(hull, GL_TEXTURE_MAX_LEVEL), 6);

    // The shared cache is its own: a second texture, kept apart from the tank's.
    const GLuint shared = mLoader->getSharedTexture(QStringLiteral("parts/hull.tga"));
    QVERIFY(shared != hull && shared != mLoader->noTexture);
    QCOMPARE(mLoader->tankTextures.size(), 1);

    // An empty text names nothing and is not looked up.
    clearLog();
    QCOMPARE(mLoader->getTexture(QStringLiteral("  ")), mLoader->noTexture);
    QVERIFY(log().isEmpty());
}

void TestTextureLoaderGl::missingAndBrokenFilesAreRetried()
{
    // Failures are not cached: each round logs the load attempt and the open failure again, so the
    // counts go 1, then 2.
    for (int round = 1; round <= 2; ++round) {
        QCOMPARE(mLoader->getTexture(QStringLiteral("parts/absent.dds")), mLoader->noTexture);
        QCOMPARE(countOf(log(), QStringLiteral("Loading Texture: parts/absent.dds")), round);
        QCOMPARE(countOf(log(), QStringLiteral("Could not open texture: parts/absent.dds")), round);
    }
    QVERIFY(mLoader->tankTextures.isEmpty());

    // A real DDS of over 200 bytes, so cutting one byte keeps the 128-byte header whole with the
    // data one byte short; junk.dds is 300 bytes of 'x'.
    const QByteArray good = readAll(makeDds(QStringLiteral("parts/cut.dds"), 64, true));
    QVERIFY(good.size() > 200);
    QVERIFY(writeFile(mod(QStringLiteral("parts/cut.dds")), good.left(good.size() - 1)));
    QVERIFY(writeFile(mod(QStringLiteral("parts/junk.dds")), QByteArray(300, 'x')));
    for (const QString &name :
         {QStringLiteral("parts/cut.dds"), QStringLiteral("parts/junk.dds")}) {
        // Both files fail every time as load failures rather than open failures, and neither lands
        // in the cache.
        for (int round = 1; round <= 2; ++round) {
            QCOMPARE(mLoader->getTexture(name), mLoader->noTexture);
            QCOMPARE(countOf(log(), QStringLiteral("Failed to load texture: ") + name), round);
        }
    }
    QVERIFY(mLoader->tankTextures.isEmpty());

    // Once the file is there, the same name loads.
    QVERIFY(writeFile(mod(QStringLiteral("parts/cut.dds")), good));
    const GLuint fixed = mLoader->getTexture(QStringLiteral("parts/cut.dds"));
    QVERIFY(fixed != mLoader->noTexture && gl->glIsTexture(fixed));
}

void TestTextureLoaderGl::findAndNameAndClear()
{
    QVERIFY(!makeDds(QStringLiteral("parts/mask.dds"), 32, true).isEmpty());
    const GLuint mask = mLoader->getTexture(QStringLiteral("parts/mask.dds"));
    QVERIFY(mask != mLoader->noTexture);

    // With false, findTexture only looks in the cache; backslashes count as slashes, and a hit
    // logs nothing.
    QCOMPARE(mLoader->findTexture(QStringLiteral("parts/mask.dds"), false), mask);
    QCOMPARE(mLoader->findTexture(QStringLiteral("parts\\mask.dds"), false), mask);
    QVERIFY(!log().contains(QStringLiteral("Filename not found in cache:")));
    // textureName maps a GL name back to its tank-cache key; program textures have no tank key and
    // give an empty string.
    QCOMPARE(mLoader->textureName(mask), QStringLiteral("parts/mask.dds"));
    QCOMPARE(mLoader->textureName(mLoader->gridTexture), QString());

    clearLog();
    // A miss without loading returns 0 and logs an Error line, with no space after the colon,
    // without touching the file.
    QCOMPARE(mLoader->findTexture(QStringLiteral("parts/other.dds"), false), GLuint(0));
    QVERIFY(Log::instance()->text(Error).contains(
        QStringLiteral("Filename not found in cache:parts/other.dds")));
    QVERIFY(!log().contains(QStringLiteral("Loading Texture:")));
    // With true, a miss goes through the normal load, which returns the fallback for an absent
    // file.
    QCOMPARE(mLoader->findTexture(QStringLiteral("parts/other.dds"), true), mLoader->noTexture);
    QVERIFY(log().contains(QStringLiteral("Loading Texture: parts/other.dds")));

    // A zero entry counts as missing.
    mLoader->tankTextures.insert(QStringLiteral("parts/zero.dds"), 0);
    QCOMPARE(mLoader->findTexture(QStringLiteral("parts/zero.dds"), false), GLuint(0));

    const GLuint missing = mLoader->noTexture;
    const GLuint grid = mLoader->gridTexture;
    // The fallback is filed under a tank key to show that clear() empties the tank cache and
    // deletes loaded textures such as mask, yet keeps noTexture and gridTexture alive.
    mLoader->tankTextures.insert(QStringLiteral("fallback"), missing);
    mLoader->clear();
    QVERIFY(mLoader->tankTextures.isEmpty());
    QVERIFY(!gl->glIsTexture(mask));
    QVERIFY(gl->glIsTexture(missing));
    QVERIFY(gl->glIsTexture(grid));
    QCOMPARE(mLoader->textureName(mask), QString());
}

// In another context the same number may name that context's own texture.
void TestTextureLoaderGl::deleteTextureOnlyInItsContext()
{
    QVERIFY(!makeDds(QStringLiteral("parts/lent.dds"), 16, false).isEmpty());
    // loadTexture is called directly, on a file with a single level.
    const GLuint lent = mLoader->loadTexture(QStringLiteral("parts/lent.dds"));
    QVERIFY(lent != mLoader->noTexture && gl->glIsTexture(lent));
    {
        // stranger shares nothing with mContext, so its texture names form a separate set that can
        // repeat lent's number.
        QOpenGLContext stranger;
        stranger.setFormat(mContext->format());
        QVERIFY(stranger.create());
        QVERIFY(stranger.makeCurrent(mSurface.get()));
        auto *other = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(&stranger);
        QVERIFY(other && other->initializeOpenGLFunctions());
        std::vector<GLuint> own;
        // Generates names in stranger until one equals lent or 64 exist; each is bound so the name
        // becomes a texture object, since glIsTexture is false for a name only generated. If lent
        // is 3 and names come out 1, 2, 3, the loop stops after three.
        while (own.size() < 64 && (own.empty() || own.back() < lent)) {
            own.push_back(0);
            other->glGenTextures(1, &own.back());
            other->glBindTexture(GL_TEXTURE_2D, own.back());
        }
        QCOMPARE(own.back(), lent);
        // With stranger current, deleteTexture must refuse: stranger's own texture of that number
        // survives and a Warning names it.
        mLoader->deleteTexture(lent);
        QVERIFY(other->glIsTexture(lent));
        QVERIFY(Log::instance()->text(Warning).contains(
            QStringLiteral("GL name %1 belongs to another context; not deleted").arg(lent)));
        // All of stranger's names are freed before the context is destroyed at the end of the
        // block.
        other->glDeleteTextures(GLsizei(own.size()), own.data());
        QCOMPARE(other->glGetError(), GLenum(GL_NO_ERROR));
    }
    // Back in the main context, the same call deletes the texture.
    QVERIFY(mContext->makeCurrent(mSurface.get()));
    QVERIFY(gl->glIsTexture(lent));
    mLoader->deleteTexture(lent);
    QVERIFY(!gl->glIsTexture(lent));
    // The fallback is shared by every caller and stays.
    mLoader->deleteTexture(mLoader->noTexture);
    QVERIFY(gl->glIsTexture(mLoader->noTexture));
}

void TestTextureLoaderGl::bindAppliesTheChosenFilter()
{
    Settings *settings = Settings::instance();
    // Replaces the implementation's maximum anisotropy with 8, so a 16x request is clamped to 8.
    mLoader->setMaxAnisotropyForTesting([] { return 8.0f; });
    QVERIFY(!makeDds(QStringLiteral("parts/filter.dds"), 32, true).isEmpty());
    const GLuint texture = mLoader->getTexture(QStringLiteral("parts/filter.dds"));

    settings->setTextureFilter(QStringLiteral("Anisotropic 16x"));
    QCOMPARE(mLoader->anisotropy, 8.0f);
    // bind(unit, texture) makes unit 3 active, binds the texture there and writes the current
    // filter into it; the queries below read that unit's state.
    mLoader->bind(3, texture);
    GLint active = 0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    QCOMPARE(active, GLint(GL_TEXTURE3));
    GLint bound = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    QCOMPARE(GLuint(bound), texture);
    GLint value = 0;
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    QCOMPARE(value, GLint(GL_LINEAR_MIPMAP_LINEAR));
    GLfloat aniso = 0;
    gl->glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
    QCOMPARE(aniso, 8.0f);

    // Every bind sets the filter: the texture changes with the next bind only.
    settings->setTextureFilter(QStringLiteral("Bilinear"));
    // Right after the setting changes, the texture still holds what the previous bind wrote.
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    QCOMPARE(value, GLint(GL_LINEAR));
    mLoader->bind(3, texture);
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    // Bilinear takes the nearest mip level and filters linearly within it.
    QCOMPARE(value, GLint(GL_LINEAR_MIPMAP_NEAREST));
    gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    QCOMPARE(value, GLint(GL_LINEAR));

    // An unrecognised name leaves the loader at GL_LINEAR_MIPMAP_NEAREST with no anisotropy.
    settings->setTextureFilter(QStringLiteral("Blurry"));
    QCOMPARE(mLoader->minFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
    QCOMPARE(mLoader->anisotropy, 0.0f);
    // Unit 0, no binding and Trilinear are restored because GL state and the Settings instance
    // outlive this case's loader.
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    settings->setTextureFilter(QStringLiteral("Trilinear"));
}

void TestTextureLoaderGl::filterQueryLeavesOtherErrorsPending()
{
    // The implementation's own maximum is read, and an error made before is still
    // there for whoever checks for it.
    Settings *settings = Settings::instance();
    // No test hook here, so the implementation's maximum is used; the case requires at least 4, so
    // the 4x request is met in full.
    settings->setTextureFilter(QStringLiteral("Anisotropic 4x"));
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    GLfloat maximum = 0.0f;
    gl->glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    QVERIFY(maximum >= 4.0f);
    QCOMPARE(mLoader->anisotropy, 4.0f);

    // Enabling an invalid capability leaves GL_INVALID_ENUM pending; filterChanged reads the
    // maximum again without consuming it, so the error is found exactly once afterwards.
    gl->glEnable(GLenum(0xFFFF));
    mLoader->filterChanged();
    QCOMPARE(mLoader->anisotropy, 4.0f);
    QCOMPARE(gl->glGetError(), GLenum(GL_INVALID_ENUM));
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
    settings->setTextureFilter(QStringLiteral("Trilinear"));
}

void TestTextureLoaderGl::highDefinitionCompanion_data()
{
    QTest::addColumn<QString>("mip"); // text of the companion's mip element; "-" no companion
    QTest::addColumn<int>("hdSize");  // HD file written at this size, 0 none, -1 garbage
    QTest::addColumn<int>("width");   // GL level-0 width
    QTest::addColumn<int>("maxLevel");
    QTest::addColumn<QString>("warning"); // expected Warning part, empty none
    // A 128-texel HD base above the 64-texel chain gives 8 levels, 128 down to 1, so MAX_LEVEL is
    // 7.
    QTest::newRow("joined") << "parts/hd/a_hd.dds" << 128 << 128 << 7 << QString();
    // An HD file that is not larger than the regular one is dropped with a warning, leaving the
    // regular 7 levels.
    QTest::newRow("same size") << "parts/hd/a_hd.dds" << 64 << 64 << 6
                               << "Regular texture is the same size(or larger) than the HD "
                                  "texture, skipping HD texture.";
    // A missing HD file falls back silently to the regular texture.
    QTest::newRow("HD file missing") << "parts/hd/a_hd.dds" << 0 << 64 << 6 << QString();
    // An unreadable HD file falls back too, but with a warning.
    QTest::newRow("HD file broken")
        << "parts/hd/a_hd.dds" << -1 << 64 << 6 << "skipping HD texture.";
    // An empty mip element names no companion, so even a valid 128-texel HD file goes unused.
    QTest::newRow("empty mip text") << "" << 128 << 64 << 6 << QString();
    QTest::newRow("no companion") << "-" << 128 << 64 << 6 << QString();
}

void TestTextureLoaderGl::highDefinitionCompanion()
{
    QFETCH(QString, mip);
    QFETCH(int, hdSize);
    QFETCH(int, width);
    QFETCH(int, maxLevel);
    QFETCH(QString, warning);

    // Files from earlier rows are removed; the loader is new each case but the mod folder
    // persists.
    QDir(mod(QStringLiteral("parts/hd"))).removeRecursively();
    const QString regular = makeDds(QStringLiteral("parts/hd/a.dds"), 64, true);
    QVERIFY(!regular.isEmpty());
    QByteArray hdBytes;
    if (hdSize > 0) {
        // The HD file has a single level, so everything after its header is level 0.
        hdBytes = readAll(makeDds(QStringLiteral("parts/hd/a_hd.dds"), hdSize, false));
        QVERIFY(!hdBytes.isEmpty());
    } else if (hdSize < 0) {
        QVERIFY(writeFile(mod(QStringLiteral("parts/hd/a_hd.dds")), QByteArray(200, '\x11')));
    }
    if (mip != QLatin1String("-")) {
        // The .texformat sits beside a.dds with the same base name and names its companion in the
        // mip element.
        const QByteArray packed = packedXml("<a.texformat><texture><mip>" + mip.toUtf8()
                                            + "</mip><format>BC1</format></texture>"
                                              "</a.texformat>");
        QVERIFY(!packed.isEmpty());
        QVERIFY(writeFile(mod(QStringLiteral("parts/hd/a.texformat")), packed));
    }

    // An upper-case extension still resolves to a.dds.
    const GLuint texture = mLoader->getTexture(QStringLiteral("parts/hd/a.DDS"));
    QVERIFY(texture != mLoader->noTexture);
    QCOMPARE(levelParameter(texture, 0, GL_TEXTURE_WIDTH), width);
    QCOMPARE(textureParameter(texture, GL_TEXTURE_MAX_LEVEL), maxLevel);
    const QString warnings = Log::instance()->text(Warning);
    if (warning.isEmpty()) {
        QVERIFY2(!warnings.contains(QStringLiteral("HD texture")), qPrintable(warnings));
    } else {
        QVERIFY2(warnings.contains(warning), qPrintable(warnings));
    }
    QVERIFY(!warnings.contains(QStringLiteral("Failed to load texture")));

    if (width == 128) {
        // The file's blocks go to the GL as they lie, the HD base first.
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // levelParameter unbinds after each query, so the texture is bound again before each read.
        QByteArray level0(levelParameter(texture, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), '\0');
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glGetCompressedTexImage(GL_TEXTURE_2D, 0, level0.data());
        QByteArray level1(levelParameter(texture, 1, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), '\0');
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glGetCompressedTexImage(GL_TEXTURE_2D, 1, level1.data());
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        // A DDS file opens with a 4-byte magic and a 124-byte header, 128 bytes in all; level 0
        // must equal the HD file's BC1 data and level 1 the regular file's level 0, e.g. 8192
        // bytes for 128x128 (32x32 blocks of 8 bytes) and 2048 for 64x64.
        QCOMPARE(level0, hdBytes.mid(128));
        QCOMPARE(level1, readAll(regular).mid(128, level1.size()));
    }
}

void TestTextureLoaderGl::companionInAnyLetterCase()
{
    // The texture is found whatever the case of its name; its companion must be as well.
    const QString regular = makeDds(QStringLiteral("parts/case/hull.dds"), 64, true);
    QVERIFY(!regular.isEmpty());
    QVERIFY(!makeDds(QStringLiteral("parts/case/hull_hd.dds"), 128, false).isEmpty());
    const QByteArray packed = packedXml("<hull.texformat><texture><mip>parts/case/hull_hd.dds"
                                        "</mip></texture></hull.texformat>");
    QVERIFY(!packed.isEmpty());
    QVERIFY(writeFile(mod(QStringLiteral("parts/case/hull.texformat")), packed));

    // Hull.dds with a capital H matches hull.dds on disk, and its lower-case .texformat still
    // joins the 128-texel companion: 8 levels, MAX_LEVEL 7.
    const GLuint texture = mLoader->getTexture(QStringLiteral("parts/case/Hull.dds"));
    QVERIFY(texture != mLoader->noTexture);
    QCOMPARE(levelParameter(texture, 0, GL_TEXTURE_WIDTH), 128);
    QCOMPARE(textureParameter(texture, GL_TEXTURE_MAX_LEVEL), 7);
}

void TestTextureLoaderGl::packagesOnlySwitch()
{
    // The same name in the mod folder (32 texels) and in a package (the sample's own size).
    const QString shared = QStringLiteral("vehicles/kastrel/K02_Lynx/Hull_CM.dds");
    QVERIFY(!makeDds(shared, 32, true).isEmpty());
    QVERIFY(!makeDds(QStringLiteral("parts/loose.dds"), 32, true).isEmpty());
    const QString package = kSample + QStringLiteral("/Brastel/res/packages/vehicles_kastrel.pkg");
    QVERIFY(FileManager::instance()->addArchive(package, false));

    // The hook's answer decides which copy of the shared name getTexture loads.
    struct Switch : TextureLoaderTankHooks
    {
        bool packagesOnly = true;
        bool texturesFromPackagesOnly() const override { return packagesOnly; }
    } tank;
    mLoader->setTankHooks(&tank);
    // With packages only, the package copy wins: its width differs from the 32-texel mod copy.
    const GLuint packaged = mLoader->getTexture(shared);
    QVERIFY(packaged != mLoader->noTexture);
    QVERIFY(levelParameter(packaged, 0, GL_TEXTURE_WIDTH) != 32);
    // A texture no package holds is still found through the game-file lookup.
    QVERIFY(mLoader->getTexture(QStringLiteral("parts/loose.dds")) != mLoader->noTexture);

    // clear() drops the cached texture so the next getTexture loads the name again instead of
    // returning the package copy.
    mLoader->clear();
    tank.packagesOnly = false;
    const GLuint modded = mLoader->getTexture(shared);
    QVERIFY(modded != mLoader->noTexture);
    QCOMPARE(levelParameter(modded, 0, GL_TEXTURE_WIDTH), 32);
    mLoader->clear();
    // tank is a local, so the hooks are reset before it goes out of scope; the mod copy is removed
    // and the archives closed so later cases start without them.
    mLoader->setTankHooks(nullptr);
    QFile::remove(mod(shared));
    FileManager::instance()->closeAll();
}

void TestTextureLoaderGl::sampleTankTexturesLoad()
{
    const QString package = kSample + QStringLiteral("/Brastel/res/packages/vehicles_kastrel.pkg");
    QByteArray listing;
    // unzip -Z1 lists one entry name per line, giving the texture names to load from the package.
    QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package}, {}, &listing));
    QStringList names;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith("vehicles/kastrel/K02_Lynx/") && line.endsWith(".dds")) {
            names << QString::fromUtf8(line);
        }
    }
    QVERIFY(names.size() >= 6);
    QVERIFY(FileManager::instance()->addArchive(package, false));
    QSet<GLuint> textures;
    // Every listed texture must load, and textureName must give back the exact name used.
    for (const QString &name : std::as_const(names)) {
        const GLuint texture = mLoader->getTexture(name);
        QVERIFY2(texture != mLoader->noTexture, qPrintable(name));
        QVERIFY(levelParameter(texture, 0, GL_TEXTURE_WIDTH) > 0);
        textures.insert(texture);
        QCOMPARE(mLoader->textureName(texture), name);
    }
    // As many GL names as entries means no two entries shared a cache key.
    QCOMPARE(textures.size(), names.size());
    // No warning line may mention a texture.
    QVERIFY(!Log::instance()->text(Warning).contains(QStringLiteral("texture")));
    FileManager::instance()->closeAll();
}

int main(int argc, char **argv)
{
    // A QGuiApplication rather than the guiless main, since an OpenGL context and offscreen
    // surface need Qt's GUI side.
    QGuiApplication app(argc, argv);
    TestTextureLoaderGl test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_textureloader_gl.moc"
