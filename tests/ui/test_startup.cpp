/*
 * Tests drive the program's whole start-up in-process through runHullscope, using StartupHooks to
 * run test code after initialisation and after the main window is built, and to replace the event
 * loop. The run helper clears the fatal-error state and installs a message-box handler that
 * records each request in mBoxes and answers Ok, so no dialog appears. Tests then check the exit
 * code, the recorded boxes and which singletons are left. Tests that need a window probe for a GL
 * 3.2 context during the run and skip afterwards if none exists. Two more tests check menu
 * mnemonics and the German translation catalogue.
 */
#include "core/dialogs.h"
#include "core/fatalerror.h"
#include "core/log.h"
#include "render/offscreengl.h"
#include "render/renderwidget.h"
#include "tank/tankloader.h"
#include "tools/findreplaceform.h"
#include "ui/mainapplication.h"
#include "ui/mainwindow.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QXmlStreamReader>
#include <QtTest>

// Runs the real start-up in-process, main window included, with the boxes recorded
// instead of shown.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Each run starts from a cleared fatal-error state and an empty box list, so boxes from an
    // earlier test never count; answering Ok lets the code under test carry on as if the user had
    // confirmed.
    int run(const StartupHooks &hooks)
    {
        resetFatalErrorState();
        mBoxes.clear();
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            mBoxes.append(request);
            return int(QMessageBox::Ok);
        });
        // argv entries must be writable char pointers ending in nullptr as a C main expects; argc
        // 1 counts only the program name.
        int argc = 1;
        char name[] = "test_ui_startup";
        char *argv[] = {name, nullptr};
        const int result = runHullscope(argc, argv, hooks);
        // The handler captures this, so it is cleared as soon as runHullscope returns rather than
        // left installed for later tests.
        setMessageBoxHandler({});
        return result;
    }

    // Whether a GL 3.2 context can be made; without one the window could not start.
    static OffscreenGl probeGl()
    {
        // The context, surface and function pointer live only inside this call; just the outcome
        // is kept, and it is compared with NoContext to decide whether to skip.
        std::unique_ptr<QOpenGLContext> context;
        std::unique_ptr<QOffscreenSurface> surface;
        QOpenGLFunctions_3_2_Core *functions = nullptr;
        return createOffscreenGl(context, surface, functions);
    }

    // "de_DE.UTF-8" gives true; an unset LANG reads as empty and gives false.
    static bool german() { return qEnvironmentVariable("LANG").startsWith(QLatin1String("de")); }

    // Each mnemonic key that more than one of the texts uses, as "Alt+F: &File, &Find".
    static QStringList mnemonicClashes(const QStringList &texts)
    {
        // Grouped by the key's string form in a sorted map, so clashes come out in key order;
        // "&File" and "&Find" both map to Alt+F. Texts with no mnemonic give an empty key and are
        // skipped.
        QMap<QString, QStringList> byKey;
        for (const QString &text : texts) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) {
                byKey[key.toString()].append(text);
            }
        }
        QStringList clashes;
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            if (it.value().size() > 1) {
                clashes.append(it.key() + QStringLiteral(": ")
                               + it.value().join(QStringLiteral(", ")));
            }
        }
        return clashes;
    }

    // The clashes among one menu's items, then inside each of its submenus.
    static QStringList menuClashes(const QString &where, const QList<QAction *> &actions)
    {
        // A submenu's title is also one of this menu's texts, so it competes with its siblings,
        // while its own items are checked on the recursive call under its title.
        QStringList texts;
        QStringList clashes;
        for (const QAction *action : actions) {
            texts.append(action->text());
            if (action->menu()) {
                clashes += menuClashes(action->text(), action->menu()->actions());
            }
        }
        for (const QString &clash : mnemonicClashes(texts)) {
            // Prepending puts this menu's clashes ahead of those from its submenus, in reverse key
            // order among themselves.
            clashes.prepend(where + QStringLiteral(" - ") + clash);
        }
        return clashes;
    }

    QList<MessageBoxRequest> mBoxes;

private slots:
    // Two errors queued before the loop are joined with no separator into one box, the loop never
    // runs, the exit code is 1 and the pending flag is cleared afterwards.
    void queuedErrorsMakeOneBox()
    {
        bool loopRan = false;
        StartupHooks hooks;
        hooks.afterInit = [](MainApplication &) {
            queueFatalError(QStringLiteral("First."));
            queueFatalError(QStringLiteral("Second."));
        };
        hooks.runEventLoop = [&](MainApplication &) {
            loopRan = true;
            return 0;
        };
        QCOMPARE(run(hooks), 1);
        QVERIFY(!loopRan);
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.at(0).icon, QMessageBox::Critical);
        QCOMPARE(mBoxes.at(0).title,
                 german() ? QStringLiteral("Schwerer Fehler") : QStringLiteral("Fatal Error"));
        QCOMPARE(mBoxes.at(0).text, QStringLiteral("First.Second."));
        QCOMPARE(mBoxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!fatalErrorPending);
    }

    // fatalError returns to its caller after the box is recorded; carriedOn proves that, and
    // startup still stops before the loop.
    void fatalErrorBeforeTheLoopEndsStartup()
    {
        bool loopRan = false;
        bool carriedOn = false;
        StartupHooks hooks;
        hooks.afterInit = [&](MainApplication &) {
            fatalError(QStringLiteral("No way on."));
            carriedOn = true; // the caller goes on after the box
        };
        hooks.runEventLoop = [&](MainApplication &) {
            loopRan = true;
            return 0;
        };
        QCOMPARE(run(hooks), 1);
        QVERIFY(carriedOn);
        QVERIFY(!loopRan);
        QCOMPARE(mBoxes.size(), 1);
        // The box text starts with the message and a newline, followed by more text.
        QVERIFY(mBoxes.at(0).text.startsWith(QStringLiteral("No way on.\n")));
    }

    // The loop hook's return value, 7 here, becomes runHullscope's result; -1 would mean the loop
    // was not marked as running or the late error was still pending.
    void loopResultAndShutdownOrder()
    {
        QString logPath;
        StartupHooks hooks;
        hooks.afterInit = [&](MainApplication &app) {
            QVERIFY(app.initialised);
            QVERIFY(Log::instance());
            logPath = Log::instance()->filePath;
        };
        hooks.runEventLoop = [](MainApplication &) {
            // Queued texts are dropped once the loop runs.
            queueFatalError(QStringLiteral("late"));
            return eventLoopRunning && !fatalErrorPending ? 7 : -1;
        };
        QCOMPARE(run(hooks), 7);
        QVERIFY(mBoxes.isEmpty());
        // The log singleton is gone after the run, and its file ends with the shutdown line, so
        // nothing was logged after it.
        QCOMPARE(Log::instance(), nullptr);

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Log lines end in CRLF.
        QVERIFY(text.contains(QStringLiteral("[ Info ] Hullscope Version: 1.0.17 x64\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("[ Info ] Log shutting down.\r\n")));
        // The program folder is the current folder, so the log lies in ../data.
        QVERIFY(logPath.endsWith(QStringLiteral("/data/Hullscope.log")));
    }

    // The sample game lists 12 tanks; the window and loader singletons are registered while the
    // window is up and are null again once the run returns.
    void windowStartsOnTheSampleGame()
    {
        OffscreenGl gl = OffscreenGl::Failed;
        int tanks = -1;
        bool loaderMade = false;
        bool registered = false;
        StartupHooks hooks;
        hooks.afterInit = [&gl](MainApplication &) { gl = probeGl(); };
        hooks.afterWindow = [&](MainApplication &, MainWindow &window) {
            registered = MainWindow::instance() == &window && window.ui.mRenderWidget->initialised;
            tanks = window.ui.mTankListView->model()->rowCount();
            loaderMade = TankLoader::instance() != nullptr;
        };
        hooks.runEventLoop = [](MainApplication &) { return 0; };
        const int result = run(hooks);
        // The skip can only be decided after the run, since gl is set inside afterInit.
        if (gl == OffscreenGl::NoContext) {
            QSKIP("no OpenGL 3.2 core context");
        }
        QCOMPARE(result, 0);
        QVERIFY(mBoxes.isEmpty());
        QVERIFY(registered);
        QCOMPARE(tanks, 12);
        QVERIFY(loaderMade);
        QCOMPARE(MainWindow::instance(), nullptr);
        QCOMPARE(TankLoader::instance(), nullptr);
    }

    // The window's own start-up queues the error; the box comes once it is gone.
    void missingTankListEndsStartupAfterTheWindow()
    {
        // run() is not used because this handler must also record which main window exists when
        // each box is shown, so the same setup is repeated here.
        bool windowBuilt = false;
        bool loopRan = false;
        QList<MainWindow *> windowAtBox;
        QString list;
        StartupHooks hooks;
        hooks.afterInit = [&list](MainApplication &) {
            // The tank list is found relative to the program folder and moved aside before the
            // window loads it.
            list =
                QCoreApplication::applicationDirPath() + QStringLiteral("/../data/tank_list.cfg");
            QFile::rename(list, list + QStringLiteral(".away"));
        };
        hooks.afterWindow = [&](MainApplication &, MainWindow &) { windowBuilt = true; };
        hooks.runEventLoop = [&](MainApplication &) {
            loopRan = true;
            return 0;
        };
        resetFatalErrorState();
        setMessageBoxHandler([&](const MessageBoxRequest &request) {
            mBoxes.append(request);
            windowAtBox.append(MainWindow::instance());
            return int(QMessageBox::Ok);
        });
        int argc = 1;
        char name[] = "test_ui_startup";
        char *argv[] = {name, nullptr};
        const int result = runHullscope(argc, argv, hooks);
        setMessageBoxHandler({});
        // The file is renamed back before any check that could abort the test, so a failure never
        // leaves the data folder without its tank list.
        QVERIFY(QFile::rename(list + QStringLiteral(".away"), list));

        QCOMPARE(result, 1);
        QVERIFY(windowBuilt);
        QVERIFY(!loopRan);
        QCOMPARE(mBoxes.size(), 1);
        QCOMPARE(mBoxes.at(0).text, QStringLiteral("Could not open tank list file."));
        // A single null entry means the box appeared only after the main window was destroyed.
        QCOMPARE(windowAtBox, QList<MainWindow *>({nullptr}));
    }

    // The menus as the running window has them, the Window menu's dock entries included.
    void menuMnemonicsAreDistinct()
    {
        OffscreenGl gl = OffscreenGl::Failed;
        QStringList titles;
        QStringList clashes;
        QStringList findClashes;
        StartupHooks hooks;
        hooks.afterInit = [&gl](MainApplication &) { gl = probeGl(); };
        hooks.afterWindow = [&](MainApplication &, MainWindow &window) {
            const QList<QAction *> menus = window.menuBar()->actions();
            for (const QAction *menu : menus) {
                titles.append(menu->text());
            }
            clashes = menuClashes(QStringLiteral("menu bar"), menus);
            // The find dialog is built on the stack inside the hook, while the application still
            // exists, and its labels, button texts and group titles are gathered as one pool of
            // mnemonics.
            FindReplaceForm find;
            QStringList texts;
            for (const QLabel *label : find.findChildren<QLabel *>()) {
                texts.append(label->text());
            }
            for (const QAbstractButton *button : find.findChildren<QAbstractButton *>()) {
                texts.append(button->text());
            }
            for (const QGroupBox *group : find.findChildren<QGroupBox *>()) {
                texts.append(group->title());
            }
            findClashes = mnemonicClashes(texts);
        };
        hooks.runEventLoop = [](MainApplication &) { return 0; };
        const int result = run(hooks);
        if (gl == OffscreenGl::NoContext) {
            QSKIP("no OpenGL 3.2 core context");
        }
        QCOMPARE(result, 0);
        // Menu clashes fail the test in every language; the dialog's clashes and the exact menu
        // titles are checked only under German.
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
        if (german()) {
            QCOMPARE(titles,
                     QStringList({QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"),
                                  QStringLiteral("&Ansicht"), QStringLiteral("&Fenster"),
                                  QStringLiteral("&Einstellungen"), QStringLiteral("&Hilfe")}));
            // The English find dialog repeats F and E; its translation must not.
            QVERIFY2(findClashes.isEmpty(), qPrintable(findClashes.join(QStringLiteral("; "))));
        }
    }

    // A text left unfinished (or kept for a text the program no longer has) would show
    // in English among German ones.
    void germanCatalogueIsFinished()
    {
        // HULLSCOPE_SOURCE_DIR supplies the source tree path, so the catalogue is read from the
        // sources, not from the build.
        QFile file(QStringLiteral(HULLSCOPE_SOURCE_DIR "/languages/Hullscope_de.ts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        bool numerus = false;
        QStringList open;
        int messages = 0;
        // context, source and numerus hold the latest values seen and apply to every translation
        // after them until replaced.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView name = xml.name();
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                ++messages;
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                // Qt's own word for a text dropped from the code is "vanished" or
                // "obsolete"; either way the entry is not a finished translation.
                if (!xml.attributes().value(QLatin1String("type")).isEmpty()
                    || (!numerus && xml.readElementText().isEmpty())) {
                    open.append(context + QStringLiteral(": ") + source);
                }
            } else if (name == QLatin1String("numerusform") && xml.readElementText().isEmpty()) {
                open.append(context + QStringLiteral(": ") + source);
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Requiring over 400 messages stops an empty or wrong file from passing just because
        // nothing in it is open.
        QVERIFY(messages > 400);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral("; "))));
    }

    void translatorFollowsTheLocale()
    {
        QString translated;
        StartupHooks hooks;
        // tr with no context is called after initialisation, so the German result shows the
        // translator installed by start-up follows LANG.
        hooks.afterInit = [&](MainApplication &) { translated = QObject::tr("Fatal Error"); };
        hooks.runEventLoop = [](MainApplication &) { return 0; };
        QCOMPARE(run(hooks), 0);
        QCOMPARE(translated,
                 german() ? QStringLiteral("Schwerer Fehler") : QStringLiteral("Fatal Error"));
    }
};

// No application object is made by the test's main; each runHullscope call creates its own.
QTEST_APPLESS_MAIN(TestStartup)
#include "test_startup.moc"
