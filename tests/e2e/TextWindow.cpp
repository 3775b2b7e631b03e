// Another program for the end-to-end tests, one of two kinds:
//   TextWindow [--terminal] <file>   a window titled "Text window" that takes typed and pasted text
//                                    and writes all it holds to <file> on every change. --terminal
//                                    pastes with Ctrl+Shift+V and takes Ctrl+V as a character, as
//                                    terminals do (start it with "-name konsole" for a terminal's class;
//                                    on Wayland its app id is Konsole's).
//   TextWindow --grab <key> <file>   takes <key> from every program first, writes "Ok" or why not to
//                                    <file>, and a line "pressed" for each press.
#include "DesktopIntegration.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

/** Pastes with Ctrl+Shift+V; Ctrl+V reaches the program in the terminal, here shown as "^V". */
class TerminalKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_V || !key->modifiers().testFlag(Qt::ControlModifier))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        auto *edit = static_cast<QPlainTextEdit *>(watched);
        if (key->modifiers().testFlag(Qt::ShiftModifier))
            edit->paste();
        else
            edit->insertPlainText(u"^V"_s);
        return true;
    }
};

int grabKey(const QString &key, const QString &path)
{
    std::unique_ptr<DesktopIntegration> integration = DesktopIntegration::create();
    const DesktopIntegration::Registration result
        = integration->registerHotKey(QKeySequence::fromString(key, QKeySequence::PortableText));
    QByteArray log = QMetaEnum::fromType<DesktopIntegration::Registration>().valueToKey(int(result));
    log += '\n';
    writeFile(path, log);
    QObject::connect(integration.get(), &DesktopIntegration::hotKeyPressed, [&log, &path] {
        log += "pressed\n";
        writeFile(path, log);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    DesktopIntegration::choosePlatform();
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == u"--grab"_s)
        return grabKey(arguments[1], arguments[2]);
    const bool terminal = !arguments.isEmpty() && arguments[0] == u"--terminal"_s;
    if (terminal)
        arguments.removeFirst();
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: TextWindow [--terminal] <file> | TextWindow --grab <key> <file>\n");
        return 2;
    }
    const QString path = arguments[0];
    writeFile(path, {});

    QPlainTextEdit edit;
    edit.setWindowTitle(u"Text window"_s);
    TerminalKeys terminalKeys;
    if (terminal) {
        edit.installEventFilter(&terminalKeys);
        // The app id a terminal carries on Wayland.
        QGuiApplication::setDesktopFileName(u"org.kde.konsole"_s);
    }
    QObject::connect(&edit, &QPlainTextEdit::textChanged,
                     [&edit, &path] { writeFile(path, edit.toPlainText().toUtf8()); });
    edit.resize(400, 200);
    edit.show();
    return QApplication::exec();
}
