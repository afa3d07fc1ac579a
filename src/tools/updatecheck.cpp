#include "tools/updatecheck.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/messagestrings.h"

#include <QDomDocument>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QString updateTitle()
{
    const MessageStrings *strings = MessageStrings::instance();
    return strings ? strings->update : UpdateCheck::tr("Update");
}

// Replies are small: a version, an address and a few lines of notes. Rich notes are
// rebuilt from a few formatting elements before Qt's HTML engine sees them: its importer
// and layout do what the markup asks (read the files it names, apply style rules at a
// cost that grows with the cube of the nesting, lay out lengths of any size), and each
// bound put on one of those roads was met by another.
constexpr qsizetype MaxReplyBytes = 64 * 1024;
constexpr int MaxNesting = 32;
// Lists inside lists inside emphasis: real notes need few levels.
constexpr int MaxKeptNesting = 8;
// Qt's lists take time with the square of their items (13,000 items take seconds), so a
// longer list goes on as a new one.
constexpr int MaxListItems = 256;
// A word wider than the box is broken by trial, at a cost that grows faster than its
// length: 64 Ki characters with no place to break take most of a second, in words of
// 1 Ki a tenth. Real words and addresses are far shorter.
constexpr qsizetype MaxWordLength = 1024;

// A document that opens nothing its text names; the notes are shown and judged in one.
class NotesDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Blanks at the end of a line need no room; no-break ones stay with their word.
bool isBreakingBlank(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// The longest run of the text that cannot be broken across lines. The line rules keep
// a no-break space (U+00A0, U+202F, U+2060...) inside its run, as the layout does.
qsizetype longestWord(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        qsizetype end = finder.position();
        while (end > start && isBreakingBlank(text.at(end - 1))) {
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

// What the rebuild does with an element of the raw notes.
enum class Element {
    Dropped, // the tag goes, its content stays
    Apart,   // dropped too, but it set its text apart: a blank keeps the words apart
    Inline,
    Block, // p and headings, which cannot hold one another
    List,
    Item,
    LineBreak,
    Hidden, // the tag and all it holds go
};

Element elementOf(const QString &name)
{
    static const QHash<QString, Element> elements = {
        {QStringLiteral("b"), Element::Inline},      {QStringLiteral("i"), Element::Inline},
        {QStringLiteral("u"), Element::Inline},      {QStringLiteral("em"), Element::Inline},
        {QStringLiteral("strong"), Element::Inline}, {QStringLiteral("p"), Element::Block},
        {QStringLiteral("h1"), Element::Block},      {QStringLiteral("h2"), Element::Block},
        {QStringLiteral("h3"), Element::Block},      {QStringLiteral("h4"), Element::Block},
        {QStringLiteral("ul"), Element::List},       {QStringLiteral("ol"), Element::List},
        {QStringLiteral("li"), Element::Item},       {QStringLiteral("br"), Element::LineBreak},
        {QStringLiteral("style"), Element::Hidden},  {QStringLiteral("script"), Element::Hidden},
        {QStringLiteral("head"), Element::Hidden},   {QStringLiteral("title"), Element::Hidden},
        {QStringLiteral("div"), Element::Apart},     {QStringLiteral("table"), Element::Apart},
        {QStringLiteral("tr"), Element::Apart},      {QStringLiteral("td"), Element::Apart},
        {QStringLiteral("th"), Element::Apart},      {QStringLiteral("h5"), Element::Apart},
        {QStringLiteral("h6"), Element::Apart},      {QStringLiteral("hr"), Element::Apart},
        {QStringLiteral("pre"), Element::Apart},     {QStringLiteral("blockquote"), Element::Apart},
        {QStringLiteral("dt"), Element::Apart},      {QStringLiteral("dd"), Element::Apart},
    };
    return elements.value(name, Element::Dropped);
}

// The character a numeric reference names; U+FFFD for none that text may hold.
char32_t referencedCharacter(char32_t code)
{
    const bool control = (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
                         || (code >= 0x7f && code < 0xa0);
    const bool surrogate = code >= 0xd800 && code < 0xe000;
    const bool nonCharacter = (code & 0xfffe) == 0xfffe || (code >= 0xfdd0 && code < 0xfdf0);
    if (code == 0 || code > 0x10ffff || control || surrogate || nonCharacter) {
        return 0xfffd;
    }
    return code;
}

// The value of a run of digits, capped past the last character; -1 for no digits or
// anything else.
qint64 referenceNumber(QStringView digits, int base)
{
    if (digits.isEmpty()) {
        return -1;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const char16_t lower = u | 0x20;
        int digit = -1;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (base == 16 && lower >= u'a' && lower <= u'f') {
            digit = lower - u'a' + 10;
        }
        if (digit < 0) {
            return -1;
        }
        value = qMin<qint64>(value * base + digit, 0x110000);
    }
    return value;
}

// Decodes the character reference at html[at] ('&') into text and returns where the
// scan goes on. A reference it does not know stays as written.
qsizetype readReference(QStringView html, qsizetype at, QString &text)
{
    // Longer references are not ones this knows; the look-ahead stays short, so that
    // text of many '&' is read in linear time.
    constexpr qsizetype MaxReference = 10;
    static const QHash<QString, char32_t> named = {
        {QStringLiteral("amp"), U'&'},      {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},       {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), 0xa0},
        {QStringLiteral("copy"), 0xa9},     {QStringLiteral("reg"), 0xae},
        {QStringLiteral("deg"), 0xb0},      {QStringLiteral("middot"), 0xb7},
        {QStringLiteral("times"), 0xd7},    {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("mdash"), 0x2014},  {QStringLiteral("lsquo"), 0x2018},
        {QStringLiteral("rsquo"), 0x2019},  {QStringLiteral("ldquo"), 0x201c},
        {QStringLiteral("rdquo"), 0x201d},  {QStringLiteral("bull"), 0x2022},
        {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("trade"), 0x2122},
    };
    const qsizetype length = html.mid(at + 1, MaxReference + 1).indexOf(QLatin1Char(';'));
    const QStringView name = html.mid(at + 1, qMax<qsizetype>(length, 0));
    char32_t code = 0;
    if (name.startsWith(QLatin1Char('#'))) {
        const bool hex = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive);
        const qint64 value = referenceNumber(name.mid(hex ? 2 : 1), hex ? 16 : 10);
        code = value < 0 ? 0 : referencedCharacter(char32_t(value));
    } else {
        code = named.value(name.toString(), 0);
    }
    if (code == 0) {
        text += QLatin1Char('&');
        return at + 1;
    }
    text += QString::fromUcs4(&code, 1);
    return at + 1 + name.size() + 1;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Where the tag whose name ends at html[at] closes ('>'), or -1 when it never does.
// A quoted attribute value may hold a '>'.
qsizetype tagEnd(QStringView html, qsizetype at)
{
    QChar quote;
    bool afterEquals = false;
    for (; at < html.size(); ++at) {
        const QChar c = html.at(at);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char('>')) {
            return at;
        } else if (afterEquals && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
            afterEquals = false;
        } else if (c == QLatin1Char('=')) {
            afterEquals = true;
        } else if (!c.isSpace()) {
            afterEquals = false;
        }
    }
    return -1;
}

// Where the content of a hidden element ends: at its closing tag, and a head also at
// the body. One pass, so that many unclosed ones cost no more than one.
qsizetype hiddenEnd(QStringView html, qsizetype at, const QString &name)
{
    const QString close = QStringLiteral("</") + name;
    const bool head = name == QLatin1String("head");
    while ((at = html.indexOf(QLatin1Char('<'), at)) >= 0) {
        const QStringView rest = html.mid(at);
        if (rest.startsWith(close, Qt::CaseInsensitive)
            || (head && rest.startsWith(QLatin1String("<body"), Qt::CaseInsensitive))) {
            return at;
        }
        ++at;
    }
    return html.size();
}

// The open elements of the rebuilt text, each closed in the output as it is popped.
class OpenElements
{
public:
    explicit OpenElements(QString &out)
        : mOut(out)
    {
    }

    bool full() const { return mOpen.size() >= MaxKeptNesting; }

    void open(const QString &name)
    {
        mOpen.append({name, 0});
        mOut += QLatin1Char('<') + name + QLatin1Char('>');
    }

    // Closes the innermost open element that is one of names, with all inside it,
    // looking no further out than an element of stops.
    void closeDownTo(std::initializer_list<QLatin1String> names,
                     std::initializer_list<QLatin1String> stops = {})
    {
        const qsizetype i = innermost(names, stops);
        if (i >= 0) {
            closeTo(i);
        }
    }

    // A closing tag with no open element of its name is stray and ignored.
    void closeNamed(const QString &name)
    {
        for (qsizetype i = mOpen.size() - 1; i >= 0; --i) {
            if (mOpen.at(i).name == name) {
                closeTo(i);
                return;
            }
        }
    }

    void closeAll() { closeTo(0); }

    // Counts an item of the innermost list; past MaxListItems, that list is closed
    // and one of its kind opened in its place.
    void countItem()
    {
        const qsizetype i = innermost({QLatin1String("ul"), QLatin1String("ol")});
        if (i < 0 || ++mOpen[i].items <= MaxListItems) {
            return;
        }
        const QString name = mOpen.at(i).name;
        closeTo(i);
        open(name);
        mOpen.last().items = 1;
    }

private:
    struct Open
    {
        QString name;
        int items; // of a list
    };

    qsizetype innermost(std::initializer_list<QLatin1String> names,
                        std::initializer_list<QLatin1String> stops = {}) const
    {
        for (qsizetype i = mOpen.size() - 1; i >= 0; --i) {
            const QString &name = mOpen.at(i).name;
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                return i;
            }
            if (std::find(stops.begin(), stops.end(), name) != stops.end()) {
                return -1;
            }
        }
        return -1;
    }

    void closeTo(qsizetype depth)
    {
        while (mOpen.size() > depth) {
            mOut += QLatin1String("</") + mOpen.takeLast().name + QLatin1Char('>');
        }
    }

    QString &mOut;
    QVector<Open> mOpen;
};

void refuse(const QString &why)
{
    logLine(QStringLiteral("Update reply refused: ") + why, Warning);
}

} // namespace

QString rebuildNotes(const QString &notes)
{
    const QStringView html(notes);
    QString out;
    out.reserve(html.size());
    OpenElements open(out);
    QString text;
    const auto flushText = [&]() {
        out += text.toHtmlEscaped();
        text.clear();
    };
    qsizetype at = 0;
    while (at < html.size()) {
        const QChar c = html.at(at);
        if (c == QLatin1Char('&')) {
            at = readReference(html, at, text);
            continue;
        }
        if (c != QLatin1Char('<')) {
            // Halves of a pair pass; a control character becomes U+FFFD, as when named.
            text += c.isSurrogate() ? c : QChar(char16_t(referencedCharacter(c.unicode())));
            ++at;
            continue;
        }
        const QStringView rest = html.mid(at);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
            at = end < 0 ? html.size() : end + 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?"))) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), at);
            at = end < 0 ? html.size() : end + 1;
            continue;
        }
        const bool closing = rest.startsWith(QLatin1String("</"));
        const qsizetype nameStart = at + (closing ? 2 : 1);
        // Not a tag: a '<' of the text, as in "a < b".
        if (nameStart >= html.size() || !isAsciiLetter(html.at(nameStart))) {
            text += c;
            ++at;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && !html.at(nameEnd).isSpace()
               && html.at(nameEnd) != QLatin1Char('/') && html.at(nameEnd) != QLatin1Char('>')) {
            ++nameEnd;
        }
        const qsizetype end = tagEnd(html, nameEnd);
        // A tag that never closes hides the rest, as in a browser; reading the rest as
        // text would scan it again from every '<'.
        if (end < 0) {
            break;
        }
        const QString name = html.mid(nameStart, nameEnd - nameStart).toString().toLower();
        const Element element = elementOf(name);
        at = end + 1;
        if (element == Element::Dropped) {
            continue;
        }
        if (element == Element::Apart) {
            text += QLatin1Char(' ');
            continue;
        }
        if (element == Element::Hidden) {
            if (!closing) {
                at = hiddenEnd(html, at, name);
            }
            continue;
        }
        flushText();
        if (element == Element::LineBreak) {
            if (!closing) {
                out += QLatin1String("<br />");
            }
            continue;
        }
        if (closing) {
            open.closeNamed(name);
            continue;
        }
        // What a browser closes before these opens, so that the usual unclosed "<li>"
        // and "<p>" do not nest.
        if (element == Element::Block || element == Element::List) {
            open.closeDownTo({QLatin1String("p"), QLatin1String("h1"), QLatin1String("h2"),
                              QLatin1String("h3"), QLatin1String("h4")},
                             {QLatin1String("li"), QLatin1String("ul"), QLatin1String("ol")});
        } else if (element == Element::Item) {
            open.closeDownTo({QLatin1String("li")}, {QLatin1String("ul"), QLatin1String("ol")});
            open.countItem();
        }
        if (!open.full()) {
            open.open(name);
        }
    }
    flushText();
    open.closeAll();
    return out;
}

UpdateCheck::UpdateCheck(QWidget *parent)
    : QDialog(parent)
{
    mNetwork = new QNetworkAccessManager(this);
    ui.setupUi(this);
    ui.notesText->setDocument(new NotesDocument(ui.notesText));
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
    // Rich or plain as a text box would take them.
    reply.richNotes = Qt::mightBeRichText(notes);
    reply.notes = reply.richNotes ? rebuildNotes(notes) : notes;
    QString shown = reply.notes;
    if (reply.richNotes) {
        // The raw text keeps the no-break spaces that toPlainText turns into blanks.
        NotesDocument document;
        document.setHtml(reply.notes);
        shown = document.toRawText();
    }
    const QString problem = wordProblem(shown);
    if (!problem.isEmpty()) {
        refuse(problem);
        return UpdateReply();
    }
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
    if (reply.richNotes) {
        ui.notesText->setHtml(reply.notes);
    } else {
        ui.notesText->setPlainText(reply.notes);
    }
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
