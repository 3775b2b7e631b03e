#include "windows/ConsoleClasses.h"
#include "windows/WindowsKeys.h"

#include <QTest>

using ConsoleClasses::PasteKeystroke;

class TestWindowsKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void virtualKeys_data();
    void virtualKeys();
    void modifiers();
    void consoleClasses_data();
    void consoleClasses();
};

void TestWindowsKeys::virtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<unsigned>("virtualKey"); // from WinUser.h; 0: none

    QTest::newRow("space") << int(Qt::Key_Space) << 0x20u;
    QTest::newRow("letters are upper case") << int(Qt::Key_A) << unsigned('A');
    QTest::newRow("Z") << int(Qt::Key_Z) << unsigned('Z');
    QTest::newRow("digit") << int(Qt::Key_1) << unsigned('1');
    QTest::newRow("F1") << int(Qt::Key_F1) << 0x70u;
    QTest::newRow("F24, the last") << int(Qt::Key_F24) << 0x87u;
    QTest::newRow("F25: none") << int(Qt::Key_F25) << 0u;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0x2du;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0x22u;
    QTest::newRow("comma") << int(Qt::Key_Comma) << 0xbcu;
    QTest::newRow("backquote") << int(Qt::Key_QuoteLeft) << 0xc0u;
    QTest::newRow("shifted punctuation: none") << int(Qt::Key_Exclam) << 0u;
    QTest::newRow("unknown") << int(Qt::Key_unknown) << 0u;
}

void TestWindowsKeys::virtualKeys()
{
    QFETCH(int, key);
    QFETCH(unsigned, virtualKey);
    QCOMPARE(WindowsKeys::virtualKeyFor(Qt::Key(key)), virtualKey);
}

void TestWindowsKeys::modifiers()
{
    // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8.
    QCOMPARE(WindowsKeys::hotKeyModifiers(Qt::ControlModifier | Qt::AltModifier), 3u);
    QCOMPARE(WindowsKeys::hotKeyModifiers(Qt::ShiftModifier | Qt::MetaModifier), 12u);
    QCOMPARE(WindowsKeys::hotKeyModifiers(Qt::KeypadModifier), 0u);
}

void TestWindowsKeys::consoleClasses_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<PasteKeystroke>("keystroke");

    QTest::newRow("console") << QStringLiteral("ConsoleWindowClass") << PasteKeystroke::ShiftInsert;
    QTest::newRow("Windows Terminal") << QStringLiteral("CASCADIA_HOSTING_WINDOW_CLASS") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("mintty, any case") << QStringLiteral("MinTTY") << PasteKeystroke::ShiftInsert;
    QTest::newRow("Notepad") << QStringLiteral("Notepad") << PasteKeystroke::CtrlV;
    QTest::newRow("a prefix of a console's class is not it") << QStringLiteral("Console") << PasteKeystroke::CtrlV;
    QTest::newRow("no class") << QString() << PasteKeystroke::CtrlV;
}

void TestWindowsKeys::consoleClasses()
{
    QFETCH(QString, className);
    QFETCH(PasteKeystroke, keystroke);
    QCOMPARE(ConsoleClasses::keystrokeFor(className), keystroke);
}

QTEST_APPLESS_MAIN(TestWindowsKeys)

#include "TestWindowsKeys.moc"
