// The update server's reply bytes into the newest build and its texts; the same bytes
// as rich notes, whose rebuilt text must hold nothing but well nested formatting.
#include "tools/updatecheck.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The rebuilt notes are judged in a text document, which needs an application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "fuzz_updatereply";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

namespace {

// Aborts unless the rebuilt notes, which escape their text and write a line break as
// "<br />", read as XML of kept elements without attributes, nested at most 8 deep (a
// line break holds nothing, so it may stand inside the eighth).
void checkRebuilt(const QString &notes)
{
    static const QStringList kept = {"b",  "i",  "u",  "em", "strong", "br", "p",
                                     "ul", "ol", "li", "h1", "h2",     "h3", "h4"};
    const QString document = QStringLiteral("<notes>") + notes + QStringLiteral("</notes>");
    QXmlStreamReader reader(document);
    int depth = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth > 0
                && (!kept.contains(reader.name()) || !reader.attributes().isEmpty()
                    || depth > (reader.name() == QLatin1String("br") ? 9 : 8))) {
                std::fprintf(stderr, "rebuilt notes keep <%s> at depth %d\n",
                             reader.name().toUtf8().constData(), depth);
                std::abort();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError()) {
        std::fprintf(stderr, "rebuilt notes are not well nested: %s\n",
                     reader.errorString().toUtf8().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const UpdateReply reply = parseUpdateReply(bytes);
    if (reply.richNotes) {
        checkRebuilt(reply.notes);
    }
    checkRebuilt(rebuildNotes(QString::fromUtf8(bytes)));
    if (std::getenv("HULLSCOPE_FUZZ_PRINT")) {
        std::printf("latest=%d\n%s\n%s\n", reply.latest, reply.latestText.toUtf8().constData(),
                    reply.url.toUtf8().constData());
    }
    return 0;
}
