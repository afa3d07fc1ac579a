#include "tools/updatecheck.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/messagestrings.h"

#include <QDomDocument>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>
#include <QXmlStreamReader>

namespace {

QString updateTitle()
{
    const MessageStrings *strings = MessageStrings::instance();
    return strings ? strings->update : UpdateCheck::tr("Update");
}

// Replies are small: a version, an address and a few lines of notes. What a reply may
// hold is judged by what showing it costs. Qt's HTML import takes time with the square
// of the nesting, so notes with more tags than real ones need are not imported at all.
// Of what it builds, tables are laid out inside one another (deep ones overflow the
// stack) and each one nested in another doubles the work of laying out what it holds
// (16 take half a second, 32 hours).
constexpr qsizetype MaxReplyBytes = 64 * 1024;
constexpr int MaxNesting = 32;
constexpr int MaxTableNesting = 8;
constexpr qsizetype MaxTags = 2048;
// Characters, each doubled for every table around it: 64 Ki characters three tables
// deep lay out in about a seventh of a second, and 2 Ki eight deep.
constexpr qint64 MaxLayoutWork = 8 * MaxReplyBytes;
// A word wider than the box is broken by trial, at a cost that grows faster than its
// length: 64 Ki characters with no place to break take most of a second, in words of
// 1 Ki a tenth. Real words and addresses are far shorter.
constexpr qsizetype MaxWordLength = 1024;

// The longest run of the text that cannot be broken across lines.
qsizetype longestWord(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        // Blanks at the end of a line need no room.
        qsizetype end = finder.position();
        while (end > start && text.at(end - 1).isSpace()) {
            --end;
        }
        longest = qMax(longest, end - start);
        start = finder.position();
    }
    return longest;
}

QString wordProblem(const QString &text)
{
    const qsizetype longest = longestWord(text);
    if (longest > MaxWordLength) {
        return QStringLiteral("notes hold a word of %1 characters, more than %2")
            .arg(longest)
            .arg(MaxWordLength);
    }
    return QString();
}

// Whether the XML declares a document type. Its entities are the one way a reply grows
// beyond its bytes, and the XML reader expands those of the internal subset before it
// reports the declaration, after the root element too; an update reply needs none.
// Comments, instructions and CDATA sections may hold the word.
bool declaresDocumentType(QStringView text)
{
    struct Skipped
    {
        QLatin1String open;
        QLatin1String close;
    };
    static const Skipped skipped[] = {{QLatin1String("<!--"), QLatin1String("-->")},
                                      {QLatin1String("<?"), QLatin1String("?>")},
                                      {QLatin1String("<![CDATA["), QLatin1String("]]>")}};
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const QStringView rest = text.mid(at);
        if (rest.startsWith(QLatin1String("<!DOCTYPE"))) {
            return true;
        }
        qsizetype next = at + 1;
        for (const Skipped &part : skipped) {
            if (rest.startsWith(part.open)) {
                const qsizetype end = text.indexOf(part.close, at + part.open.size());
                if (end < 0) {
                    return false;
                }
                next = end + part.close.size();
                break;
            }
        }
        at = next;
    }
    return false;
}

// Whether the XML nests elements more than MaxNesting deep. The DOM frees its nodes
// by recursion; the reader keeps a stack of its own.
bool nestsTooDeep(const QString &text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MaxNesting) {
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

// Why notes shown as rich text would cost too much to lay out, or empty.
QString richTextProblem(const QString &html)
{
    const qsizetype tags = html.count(QLatin1Char('<'));
    if (tags > MaxTags) {
        return QStringLiteral("notes hold %1 tags, more than %2").arg(tags).arg(MaxTags);
    }
    QTextDocument document;
    document.setHtml(html);

    // The tables around each frame, found without recursion; a floating image is a
    // frame too.
    struct Visit
    {
        QTextFrame *frame;
        int tables;
    };
    QHash<const QTextFrame *, int> tablesAround;
    QVector<Visit> pending {{document.rootFrame(), 0}};
    while (!pending.isEmpty()) {
        const Visit visit = pending.takeLast();
        if (visit.tables > MaxTableNesting) {
            return QStringLiteral("notes nest tables more than %1 deep").arg(MaxTableNesting);
        }
        tablesAround.insert(visit.frame, visit.tables);
        const QList<QTextFrame *> children = visit.frame->childFrames();
        for (QTextFrame *child : children) {
            const bool table = qobject_cast<QTextTable *>(child) != nullptr;
            pending.append({child, visit.tables + (table ? 1 : 0)});
        }
    }

    qint64 work = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextFrame *frame = QTextCursor(block).currentFrame();
        work += qint64(block.length()) << tablesAround.value(frame);
    }
    if (work > MaxLayoutWork) {
        return QStringLiteral("notes weigh %1 to lay out, more than %2")
            .arg(work)
            .arg(MaxLayoutWork);
    }
    return wordProblem(document.toPlainText());
}

void refuse(const QString &why)
{
    logLine(QStringLiteral("Update reply refused: ") + why, Warning);
}

} // namespace

UpdateCheck::UpdateCheck(QWidget *parent)
    : QDialog(parent)
{
    mNetwork = new QNetworkAccessManager(this);
    ui.setupUi(this);
    connect(mNetwork, &QNetworkAccessManager::finished, this, &UpdateCheck::onNetworkReply);
    connect(ui.okButton, &QPushButton::clicked, this, &UpdateCheck::accept);
    connect(ui.cancelButton, &QPushButton::clicked, this, &UpdateCheck::reject);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::onNetworkReply(QNetworkReply *reply)
{
    if (!reply) {
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
            && reply->isReadable()) {
            // One byte past the limit is enough to refuse the reply.
            showReply(reply->read(MaxReplyBytes + 1));
        }
    } else {
        showWarning(parentWidget(), updateTitle(),
                    tr("There was a network error when checking for updates."), QMessageBox::Ok,
                    QMessageBox::NoButton);
    }
    reply->deleteLater();
}

UpdateReply parseUpdateReply(const QByteArray &bytes)
{
    UpdateReply reply;
    if (bytes.size() > MaxReplyBytes) {
        refuse(QStringLiteral("more than %1 bytes").arg(MaxReplyBytes));
        return reply;
    }
    const QString text = QString::fromUtf8(bytes);
    if (declaresDocumentType(text)) {
        refuse(QStringLiteral("it declares a document type"));
        return reply;
    }
    if (nestsTooDeep(text)) {
        refuse(QStringLiteral("elements nested more than %1 deep").arg(MaxNesting));
        return reply;
    }
    QDomDocument document;
    // The parser keeps what it read before an error; a cut reply must not count.
    if (!document.setContent(text)) {
        return reply;
    }
    const QDomElement root = document.documentElement();
    bool isNumber = false;
    const int latest =
        root.firstChildElement(QStringLiteral("Latest")).text().trimmed().toInt(&isNumber);
    reply.latest = isNumber ? latest : 0;
    reply.latestText = root.firstChildElement(QStringLiteral("LatestStr")).text();
    reply.url = root.firstChildElement(QStringLiteral("UrlZip")).text();
    const QString notes = root.firstChildElement(QStringLiteral("Notes")).text();
    // The notes box decides between rich and plain text by this same test.
    const QString problem =
        Qt::mightBeRichText(notes) ? richTextProblem(notes) : wordProblem(notes);
    if (!problem.isEmpty()) {
        refuse(problem);
        return UpdateReply();
    }
    reply.notes = notes;
    return reply;
}

void UpdateCheck::showReply(const QByteArray &bytes)
{
    const UpdateReply reply = parseUpdateReply(bytes);
    if (reply.latest == APP_BUILD) {
        showInformation(this, updateTitle(), tr("You are running the latest version."),
                        QMessageBox::Ok);
        return;
    }
    if (reply.latest < APP_BUILD) {
        showWarning(this, updateTitle(), tr("The was a problem determining the correct version."),
                    QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    ui.installedText->setText(APP_VERSION);
    ui.LatestVersionLabel->setText(reply.latestText);
    ui.notesText->setText(reply.notes);
    // The address comes from the server: escaped, it cannot leave the attribute.
    ui.UrlText->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(reply.url.toHtmlEscaped(), tr("Click here for download").toHtmlEscaped()));
    ui.UrlText->setTextFormat(Qt::RichText);
    ui.UrlText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                        | Qt::LinksAccessibleByKeyboard);
    ui.UrlText->setOpenExternalLinks(true);
    exec();
}
