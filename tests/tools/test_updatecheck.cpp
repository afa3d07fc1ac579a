// The update dialog's reply handler, fed with replies made here: no request is ever
// sent and no network is touched. Boxes are answered through the dialog seam.
#include "tools/updatecheck.h"

#include "core/dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A finished reply with a chosen error, status and body.
class FakeReply : public QNetworkReply
{
public:
    // Unbuffered, so that *taken counts what the handler asked for.
    FakeReply(const QByteArray &body, int status, NetworkError error = NoError,
              qint64 *taken = nullptr)
        : mBody(body)
        , mTaken(taken)
    {
        // The error code decides which branch the handler takes; a message is set only for a real
        // error, and the status goes into the attribute the handler reads, so a 304 can be tested
        // without any HTTP traffic.
        setError(error, error == NoError ? QString() : QStringLiteral("failed"));
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The reply counts as finished from construction on, so the handler meets a complete
        // reply; finished() is never emitted.
        setFinished(true);
    }

    // Nothing is in transfer, so aborting has nothing to stop.
    void abort() override { }
    // Unread body bytes plus whatever QIODevice itself holds, which stays zero on an unbuffered
    // device; for a 10-byte body with 4 bytes read, 6 are reported.
    qint64 bytesAvailable() const override
    {
        return mBody.size() - mPos + QIODevice::bytesAvailable();
    }

protected:
    // Copies from the read offset and moves it on, so successive reads walk the body once; for a
    // 100-byte body and reads of 64 the results are 64, 36 and then 0, which the device takes as
    // the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(mBody.size()) - mPos);
        memcpy(data, mBody.constData() + mPos, size_t(n));
        mPos += n;
        // The counter holds the offset, not a running sum, so after the last read it equals the
        // total bytes the handler consumed.
        if (mTaken) {
            *mTaken = mPos;
        }
        return n;
    }

private:
    // The whole reply body, fixed at construction.
    QByteArray mBody;
    // Read offset into mBody, from 0 up to its size.
    qint64 mPos = 0;
    // Optional counter owned by the test; it has to outlive the reply, which the handler may
    // delete.
    qint64 *mTaken = nullptr;
};

// Latest goes in raw so rows can pad it, make it non-numeric or too large. The URL holds a quote
// and an escaped '<', and the notes hold escaped markup that decodes to "<b>Faster</b> loading".
// The root name is a parameter so rows can show that any root is accepted.
QByteArray replyXml(const QByteArray &latest, const QByteArray &root = "Update")
{
    return "<" + root + "><Latest>" + latest
           + "</Latest><LatestStr>1.0.18 beta</LatestStr>"
             "<UrlZip>https://x.invalid/a\"b&lt;c.zip</UrlZip>"
             "<Notes>&lt;b&gt;Faster&lt;/b&gt; loading</Notes></"
           + root + ">";
}

// A reply of a newer build whose notes are the given XML content.
QByteArray notesReply(const QByteArray &notes, const QByteArray &latest = "1701")
{
    // Notes go in unescaped: a caller passes escaped text, a CDATA section or real child elements,
    // and each reaches the parser differently. The default 1701 is one past the installed 1700, so
    // the dialog is due; with 1700 the notes still pass their checks before the latest-version
    // box.
    return "<Update><Latest>" + latest + "</Latest><Notes>" + notes + "</Notes></Update>";
}

} // namespace

// Every test function starts with an empty mBoxes through init(), so box counts cover only that
// function's replies.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    QList<MessageBoxRequest> mBoxes;

    // Runs the handler on a reply and answers whether the reply is gone afterwards.
    bool handle(UpdateCheck &dialog, FakeReply *reply)
    {
        // The guard turns null when the reply is deleted, which is how the test sees that the
        // handler released it.
        QPointer<QNetworkReply> guard(reply);
        dialog.onNetworkReply(reply);
        // No event loop runs here, so a deleteLater() from the handler would stay pending;
        // delivering deferred deletes now makes the guard's answer final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }

    // Shows a reply of a newer build in the dialog, lays all its notes out, and answers
    // what the notes box shows.
    QString showNotes(const QByteArray &body)
    {
        QWidget window;
        UpdateCheck dialog(&window);
        QString shown;
        // The timer fires only once an event loop runs, which here is the modal loop of the shown
        // dialog; it lays the notes out, copies their text and rejects so that loop returns. If no
        // dialog is shown, the dialog is destroyed with the timer pending and shown stays empty.
        QTimer::singleShot(0, &dialog, [&]() {
            layOut(dialog);
            shown = dialog.ui.notesText->toPlainText();
            dialog.reject();
        });
        // QVERIFY returns from its function on failure and so needs a void one; the lambda gives
        // it that inside a function returning a QString.
        [&]() { QVERIFY(handle(dialog, new FakeReply(body, 200))); }();
        return shown;
    }

    // A layout that never ends fails the test through CTest's timeout.
    static void layOut(UpdateCheck &dialog)
    {
        // Asking for the document size runs the notes' layout in full, and grabbing paints every
        // widget, so any cost of laying out or drawing the notes is paid within the test.
        dialog.ui.notesText->document()->documentLayout()->documentSize();
        dialog.grab();
    }

private slots:
    void initTestCase()
    {
        // Each box is recorded and answered Ok at once, so none waits for a user.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
    }

    void init() { mBoxes.clear(); }

    // The dialog is fixed at 296 by 292, owns its network manager, and Cancel rejects it.
    void formIsFixedAndConnected()
    {
        QWidget window;
        UpdateCheck dialog(&window);
        QCOMPARE(dialog.parentWidget(), &window);
        QCOMPARE(dialog.minimumSize(), QSize(296, 292));
        QCOMPARE(dialog.maximumSize(), QSize(296, 292));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update"));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.networkManager()->parent(), &dialog);
        dialog.show();
        dialog.ui.cancelButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The installed build is 1700: an equal build gives the latest-version box, an older or
    // unreadable one the problem box, and a newer one the dialog, which no row here expects. The
    // error column is an int carrying a QNetworkReply::NetworkError.
    void repliesGiveTheirBox_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text"); // empty: no box
        const QString latest = QStringLiteral("You are running the latest version.");
        const QString problem =
            QStringLiteral("The was a problem determining the correct version.");
        QTest::newRow("same build") << replyXml("1700") << 200 << 0 << latest;
        QTest::newRow("older build") << replyXml("1699") << 200 << 0 << problem;
        QTest::newRow("padded") << replyXml(" 1700\n") << 200 << 0 << latest;
        QTest::newRow("any root") << replyXml("1700", "Foo") << 200 << 0 << latest;
        QTest::newRow("no Latest")
            << QByteArray("<Update><LatestStr>2</LatestStr></Update>") << 200 << 0 << problem;
        QTest::newRow("not a number") << replyXml("abc") << 200 << 0 << problem;
        // 99999999999 does not fit in an int, so it is refused like non-numeric text.
        QTest::newRow("too large") << replyXml("99999999999") << 200 << 0 << problem;
        QTest::newRow("malformed")
            << QByteArray("<Update><Latest>1701</Lat") << 200 << 0 << problem;
        QTest::newRow("truncated") << replyXml("1701").left(20) << 200 << 0 << problem;
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe<<>>&&;", 11) << 200 << 0 << problem;
        QTest::newRow("empty") << QByteArray() << 200 << 0 << problem;
        // Too large or too deep to lay out: refused as a malformed reply is.
        QTest::newRow("over 64 KiB")
            << notesReply(QByteArray(64 * 1024, 'N')) << 200 << 0 << problem;
        // Thirty-three levels of elements inside Notes are refused as malformed.
        QTest::newRow("nested elements")
            << notesReply(QByteArray("<a>").repeated(33) + QByteArray("</a>").repeated(33)) << 200
            << 0 << problem;
        // The longest word, in plain notes and in rich ones.
        QTest::newRow("word at the limit")
            << notesReply("a " + QByteArray(1024, 'W') + " b", "1700") << 200 << 0 << latest;
        // A word is a run without a breaking space: 1024 'W' pass, 1025 are refused, with or
        // without tags before them.
        QTest::newRow("word over the limit")
            << notesReply("a " + QByteArray(1025, 'W') + " b", "1700") << 200 << 0 << problem;
        QTest::newRow("word over the limit in rich notes")
            << notesReply("&lt;b&gt;a&lt;/b&gt; " + QByteArray(1025, 'W'), "1700") << 200 << 0
            << problem;
        // A no-break space does not end a word.
        const QByteArray joined = "&lt;b&gt;a&lt;/b&gt; " + QByteArray("W&amp;nbsp;").repeated(511);
        // Decoded, joined ends in "W" and a no-break space 511 times, one word of 1022 characters;
        // "WW" brings it to 1024, the limit, and "WWW" to 1025, one over.
        QTest::newRow("no-break word at the limit")
            << notesReply(joined + "WW", "1700") << 200 << 0 << latest;
        QTest::newRow("no-break word over the limit")
            << notesReply(joined + "WWW", "1700") << 200 << 0 << problem;
        // Entities declared in a document type can make a reply of a few bytes huge.
        const QByteArray same = replyXml("1700");
        // A document type is refused before or after the root; the same text inside a comment or a
        // CDATA section is character data, not a declaration, and passes.
        QTest::newRow("document type") << "<!DOCTYPE Update>" + same << 200 << 0 << problem;
        QTest::newRow("document type after the root")
            << same + "<!DOCTYPE Update [<!ENTITY e 'e'>]>" << 200 << 0 << problem;
        QTest::newRow("document type named in a comment")
            << "<?xml version=\"1.0\"?><!-- <!DOCTYPE Update> -->" + same << 200 << 0 << latest;
        QTest::newRow("document type named in the notes")
            << notesReply("<![CDATA[<!DOCTYPE html><b>new</b>]]>", "1700") << 200 << 0 << latest;
        // Deep tables and many tags: the rebuilt notes keep none of the tables.
        QTest::newRow("nesting at the limits")
            << notesReply(QByteArray("&lt;table&gt;&lt;tr&gt;&lt;td&gt;").repeated(8)
                              + QByteArray("&lt;b&gt;").repeated(24)
                              + QByteArray("&lt;li&gt;&lt;br/&gt;&lt;p&gt;").repeated(40)
                              + QByteArray("&lt;/b&gt;&lt;i&gt;").repeated(40),
                          "1700")
            << 200 << 0 << latest;
        // A 304 reply raises neither a box nor the dialog.
        QTest::newRow("not modified") << replyXml("1701") << 304 << 0 << QString();
        // The error decides before the body does: the body names a newer build, yet only the
        // network-error box appears.
        QTest::newRow("network error")
            << replyXml("1701") << 200 << int(QNetworkReply::HostNotFoundError)
            << QStringLiteral("There was a network error when checking for updates.");
    }

    void repliesGiveTheirBox()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QString, text);
        QWidget window;
        UpdateCheck dialog(&window);
        // Were the dialog shown, it would block: close it and fail below.
        bool shown = false;
        // Only a modal loop inside the handler can fire this timer before handle() returns;
        // otherwise the dialog's destruction drops it with shown still false.
        QTimer::singleShot(0, &dialog, [&]() {
            shown = dialog.isVisible();
            dialog.reject();
        });
        QVERIFY(handle(dialog, new FakeReply(body, status, QNetworkReply::NetworkError(error))));
        QVERIFY(!shown);
        QCOMPARE(mBoxes.size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            QCOMPARE(mBoxes.at(0).text, text);
            QCOMPARE(mBoxes.at(0).title, QStringLiteral("Update"));
            // A network-error box hangs on the parent window, every other box on the dialog.
            QCOMPARE(mBoxes.at(0).parent, error ? &window : static_cast<QWidget *>(&dialog));
        }
    }

    void parserReadsTheFourFields()
    {
        // Root "Any" is read like "Update", and the XML escapes come back decoded.
        const UpdateReply reply = parseUpdateReply(replyXml("1701", "Any"));
        QCOMPARE(reply.latest, 1701);
        QCOMPARE(reply.latestText, QStringLiteral("1.0.18 beta"));
        QCOMPARE(reply.url, QStringLiteral("https://x.invalid/a\"b<c.zip"));
        QCOMPARE(reply.notes, QStringLiteral("<b>Faster</b> loading"));
        // Cut anywhere, a reply gives no build, never a partly read one.
        const QByteArray whole = replyXml("1701");
        // Each prefix from empty to one byte short of the whole is parsed; a cut after
        // "<Latest>17" must give 0, not 17.
        for (int size = 0; size < whole.size(); ++size) {
            QCOMPARE(parseUpdateReply(whole.left(size)).latest, 0);
        }
    }

    void notesAreRebuilt_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("rebuilt");
        // Tag names are lowercased and every attribute is dropped, so no style survives.
        QTest::newRow("kept, without attributes")
            << "<B class=\"x\">New</B> <p style=\"margin-top:16000000px\">tanks</P><h2>Fixes</h2>"
            << "<b>New</b> <p>tanks</p><h2>Fixes</h2>";
        // Links, nobr, images and unknown names lose their tags but keep their text.
        QTest::newRow("dropped, text kept")
            << "<a href=\"/dev/zero\"><nobr>a b</nobr></a><img src=\"/dev/zero\"><b-x>c</b-x>"
            << "a bc";
        // Each opening or closing block tag becomes one space: <div>, </div> and <td> give the
        // three spaces around "a" and "b".
        QTest::newRow("blocks dropped apart") << "<div>a</div><td>b"
                                              << " a  b";
        // The contents of head, style, script and title vanish; the body tag goes but what follows
        // it stays.
        QTest::newRow("hidden content")
            << "<head><link rel=stylesheet href=/dev/zero><b>h</b></head><style>p div{}</style>"
               "<script>if (a<b) x()</script><title>t</title>shown<head><title>u</title><body>too"
            << "showntoo";
        QTest::newRow("unclosed style hides the rest") << "a<style>p{}<b>b</b>"
                                                       << "a";
        // Comments, declarations and processing instructions disappear, and an unclosed comment
        // swallows the rest.
        QTest::newRow("comments and declarations") << "a<!-- <b> -->b<!DOCTYPE html><?x y?>c<!-- d"
                                                   << "abc";
        // Known named and numeric references stay as characters, unknown or unterminated ones get
        // their '&' escaped, and each of the five invalid code points (zero, past U+10FFFF, a
        // surrogate, a control, a very large number) becomes U+FFFD.
        QTest::newRow("references")
            << "&lt;b&gt; &amp;amp; &#65;&#x42;&#X43; &nbsp;&copy;&hellip; &bogus; &amp &#; &#x;"
               " &#0;&#x110000;&#xD800;&#1;&#999999999;"
            << QStringLiteral("&lt;b&gt; &amp;amp; ABC \u00a0\u00a9\u2026 &amp;bogus; &amp;amp "
                              "&amp;#; &amp;#x; \ufffd\ufffd\ufffd\ufffd\ufffd");
        // A '<' not followed by a tag name is text, escaped along with quotes and '>'.
        QTest::newRow("quotes and a bare '<'") << "a < b <3 \"q\" <\"table\"> < table>"
                                               << "a &lt; b &lt;3 &quot;q&quot; "
                                                  "&lt;&quot;table&quot;&gt; &lt; table&gt;";
        QTest::newRow("'>' in a quoted value") << "<b title=\"a>b\" x='>'>x</b>"
                                               << "<b>x</b>";
        QTest::newRow("unclosed tag hides the rest") << "a<b title=\"x>y</b>z"
                                                     << "a";
        // Stray closing tags vanish; </i> closes the open <b> first, so the output nests properly.
        QTest::newRow("stray and misnested") << "</b>a<i>b<b>c</i>d</ul>"
                                             << "a<i>b<b>c</b></i>d";
        // An item ends at the next item or its list's end, a paragraph at the next block, and
        // whatever is open at the end is closed.
        QTest::newRow("items and paragraphs close")
            << "<ul><li>a<li>b<ol><li>c</ol><li>d</ul><p>e<p>f<ul><li>g<p>h<li>i"
            << "<ul><li>a</li><li>b<ol><li>c</li></ol></li><li>d</li></ul><p>e</p><p>f</p>"
               "<ul><li>g<p>h</p></li><li>i</li></ul>";
        // Every br form, closing ones and ones with attributes included, comes out as "<br />".
        QTest::newRow("line breaks") << "a<br>b<BR/>c</br><br class=x>"
                                     << "a<br />b<br />c<br />";
        // Kept elements nest at most eight deep; the text of deeper ones stays.
        for (const int depth : {7, 8, 9}) {
            // For 9 levels kept is 8: the ninth <i> is dropped but its x remains, inside eight
            // closing tags.
            const int kept = qMin(depth, 8);
            QTest::addRow("nested %d deep", depth)
                << QStringLiteral("<i>").repeated(depth) + QStringLiteral("x")
                << QStringLiteral("<i>").repeated(kept) + QStringLiteral("x")
                       + QStringLiteral("</i>").repeated(kept);
        }
        // Lists go on as new ones past 256 items.
        for (const int items : {255, 256, 257}) {
            // Starts from 256 full items; for 255 one "<li>x</li>" of 10 characters is chopped,
            // for 257 the last item opens a second list.
            QString rebuilt = QStringLiteral("<ol>") + QStringLiteral("<li>x</li>").repeated(256);
            if (items == 255) {
                rebuilt.chop(10);
            } else if (items == 257) {
                rebuilt += QStringLiteral("</ol><ol><li>x</li>");
            }
            QTest::addRow("%d items", items)
                << QStringLiteral("<ol>") + QStringLiteral("<li>x").repeated(items)
                << rebuilt + QStringLiteral("</ol>");
        }
        // Tables and tags that once had bounds of their own go with their nesting.
        QTest::newRow("nine nested tables")
            << QStringLiteral("<table><tr><td>").repeated(9) + QStringLiteral("x")
            << QString(27, QLatin1Char(' ')) + QStringLiteral("x");
        // 2049 dropped div tags give 2049 spaces; the upper case and the attribute make no
        // difference.
        QTest::newRow("2,049 tags") << QStringLiteral("<DIV class='a'>").repeated(2049) + "x"
                                    << QString(2049, QLatin1Char(' ')) + QStringLiteral("x");
    }

    void notesAreRebuilt()
    {
        QFETCH(QString, notes);
        QFETCH(QString, rebuilt);
        // Compared exactly, so spaces and closing tags count.
        QCOMPARE(rebuildNotes(notes), rebuilt);
    }

    void notesBoxShowsTheirText_data()
    {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("shown");
        // Escaped in the XML, the text arrives as plain characters and is shown as such.
        QTest::newRow("plain") << QByteArray("Faster &amp; safer &lt;3") << "Faster & safer <3";
        // Inside CDATA the markup reaches the rebuilder; the escaped img stays text and shows as
        // its characters.
        QTest::newRow("rich") << QByteArray(
            "<![CDATA[<b>Faster</b> &amp; <i>safer</i> &lt;img src=/dev/zero&gt;]]>")
                              << "Faster & safer <img src=/dev/zero>";
        // Rebuilt without a tag, the notes are still shown as rich text.
        QTest::newRow("rich, no tag kept")
            << QByteArray("<![CDATA[<span>Faster &amp; safer</span>]]>") << "Faster & safer";
        // The heading and each item take a line of their own in the plain text.
        QTest::newRow("lists") << QByteArray("<![CDATA[<h1>New</h1><ul><li>one<li>two</ul>]]>")
                               << "New\none\ntwo";
    }

    // The notes box is the dialog's own, as wide as the dialog; all of it is laid out.
    void notesBoxShowsTheirText()
    {
        QFETCH(QByteArray, notes);
        QFETCH(QString, shown);
        // The notes box's plain text after full layout must equal the expected string.
        QCOMPARE(showNotes(notesReply(notes)), shown);
    }

    void notesOpenNothingTheyName()
    {
        // Every file is written and closed before the watch is set, so only opens made while the
        // notes are shown are reported.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QImage(4, 4, QImage::Format_RGB32).save(folder.filePath("image.png"));
        QFile sheet(folder.filePath("sheet.css"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("b { color: red }");
        sheet.close();
        // Non-blocking, so the read below returns at once when nothing was queued instead of
        // waiting.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // IN_OPEN on the folder reports any open of a file inside it.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()), IN_OPEN) >= 0);
        const QByteArray css = QFile::encodeName(sheet.fileName());
        const QByteArray png = QFile::encodeName(folder.filePath("image.png"));
        // The notes name both files through a stylesheet link, an import, an image, a table
        // background and a style background.
        const QByteArray notes = "<![CDATA[<head><link rel=\"stylesheet\" href=\"" + css
                                 + "\"></head><style>@import url(" + css
                                 + ");</style><b>New</b>"
                                   "<img src=\""
                                 + png + "\"><table background=\"" + png
                                 + "\"><tr><td>tanks<p style=\"background-image:url(" + png
                                 + ")\">fast</p>]]>";
        const QString shown = showNotes(notesReply(notes));
        char events[4096];
        // Any positive count means at least one open event was queued while the notes were shown.
        const bool opened = read(watch, events, sizeof events) > 0;
        close(watch);
        QVERIFY2(!opened, "the notes opened a file they name");
        // Head and style vanish, the table tags become spaces and the paragraph a new line, which
        // leaves "New tanks\nfast".
        QCOMPARE(shown, QStringLiteral("New tanks\nfast"));
    }

    void newerBuildShowsTheDialogFilled()
    {
        QWidget window;
        UpdateCheck dialog(&window);
        bool shown = false;
        // Runs within the dialog's modal loop; the Ok click accepts and ends it.
        QTimer::singleShot(0, &dialog, [&]() {
            shown = dialog.isVisible() && dialog.isModal();
            dialog.ui.okButton->click();
        });
        QVERIFY(handle(dialog, new FakeReply(replyXml("1701"), 200)));
        QVERIFY(shown);
        QVERIFY(mBoxes.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ui.installedText->text(), QStringLiteral("1.0.17"));
        QCOMPARE(dialog.ui.LatestVersionLabel->text(), QStringLiteral("1.0.18 beta"));
        // The version text is set as plain text, so markup in it would show literally.
        QCOMPARE(dialog.ui.LatestVersionLabel->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.ui.notesText->toPlainText(), QStringLiteral("Faster loading"));
        // The quote and the angle bracket stay inside the attribute.
        QCOMPARE(dialog.ui.UrlText->text(),
                 QStringLiteral("<a href=\"https://x.invalid/a&quot;b&lt;c.zip\">"
                                "Click here for download</a>"));
        // The link needs rich text, which is why the URL is escaped inside the href.
        QCOMPARE(dialog.ui.UrlText->textFormat(), Qt::RichText);
        QCOMPARE(int(dialog.ui.UrlText->textInteractionFlags()), 13);
        // Clicking the link hands it to the system instead of to the dialog.
        QVERIFY(dialog.ui.UrlText->openExternalLinks());
    }

    void readsNoMoreThanTheLimit()
    {
        QWidget window;
        UpdateCheck dialog(&window);
        qint64 taken = 0;
        // The body is 1 MiB, far over the limit.
        QVERIFY(handle(dialog, new FakeReply(notesReply(QByteArray(1 << 20, 'N')), 200,
                                             QNetworkReply::NoError, &taken)));
        // The handler takes 65536 + 1 bytes, one past the limit, enough to know the reply is too
        // large, and reads no further.
        QCOMPARE(taken, 64 * 1024 + 1);
        // One box, for the oversize reply.
        QCOMPARE(mBoxes.size(), 1);
    }

    // Replies made to get past the limits. Each is refused as a malformed reply is, or
    // shown and laid out.
    void hostileReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shown");
        // A document type, words of thousands of characters, and too many bytes.
        const QStringList refused = {"b06_entity_long_word",  "b07_entity_tables",
                                     "b08_quoted_name_crash", "b09_scan_quadratic",
                                     "r06_deep_nesting",      "r12_table_bomb"};
        // Files from both data folders, each folder in name order.
        QFileInfoList files;
        for (const char *name : {"update-replies", "update-replies-2"}) {
            const QDir folder(QStringLiteral(HULLSCOPE_SOURCE_DIR "/tests/tools/data/")
                              + QLatin1String(name));
            files += folder.entryInfoList({"*.xml"}, QDir::Files, QDir::Name);
        }
        // The count must be 27, so the rows cannot shrink or grow without this check failing.
        QCOMPARE(files.size(), 27);
        for (const QFileInfo &file : files) {
            // The row is named by the base name; a reply is expected to be shown unless it is
            // listed in refused.
            QTest::newRow(qPrintable(file.baseName()))
                << file.filePath() << !refused.contains(file.baseName());
        }
    }

    void hostileReplies()
    {
        QFETCH(QString, path);
        QFETCH(bool, shown);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QWidget window;
        UpdateCheck dialog(&window);
        bool wasShown = false;
        // Before the rejection the notes are laid out and painted in full, so a reply that passes
        // must also be cheap to lay out.
        QTimer::singleShot(0, &dialog, [&]() {
            wasShown = dialog.isVisible();
            layOut(dialog);
            dialog.reject();
        });
        QVERIFY(handle(dialog, new FakeReply(file.readAll(), 200)));
        QCOMPARE(wasShown, shown);
        // A refused reply raises exactly one box, a shown one none.
        QCOMPARE(mBoxes.size(), shown ? 0 : 1);
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "test_updatecheck.moc"
