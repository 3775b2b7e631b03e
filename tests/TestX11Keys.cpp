#include "TerminalClasses.h"
#include "x11/X11Keys.h"

#include <QTest>

using TerminalClasses::PasteKeystroke;

class TestX11Keys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysyms_data();
    void keysyms();
    void lockedStates_data();
    void lockedStates();
    void terminalClasses_data();
    void terminalClasses();
};

void TestX11Keys::keysyms_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keysym"); // from X11/keysymdef.h; 0: none

    QTest::newRow("space") << int(Qt::Key_Space) << 0x20u;
    QTest::newRow("letters are lower case") << int(Qt::Key_A) << quint32('a');
    QTest::newRow("Z") << int(Qt::Key_Z) << quint32('z');
    QTest::newRow("digit") << int(Qt::Key_1) << quint32('1');
    QTest::newRow("shifted punctuation") << int(Qt::Key_Exclam) << quint32('!');
    QTest::newRow("tilde, last of ASCII") << int(Qt::Key_AsciiTilde) << quint32('~');
    QTest::newRow("Latin-1 letter") << int(Qt::Key_Eacute) << 0xc9u;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0xffbeu;
    QTest::newRow("F12") << int(Qt::Key_F12) << 0xffc9u;
    QTest::newRow("F35") << int(Qt::Key_F35) << 0xffe0u;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0xff63u;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0xffffu;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0xff56u;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 0xff8du;
    QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << 0x1008ff13u;
    QTest::newRow("a key X11 has no symbol for") << int(Qt::Key_Launch0) << 0u;
    QTest::newRow("unknown") << int(Qt::Key_unknown) << 0u;
}

void TestX11Keys::keysyms()
{
    QFETCH(int, key);
    QFETCH(quint32, keysym);
    QCOMPARE(X11Keys::keysymFor(Qt::Key(key)), keysym);
}

void TestX11Keys::lockedStates_data()
{
    QTest::addColumn<quint16>("modifiers");
    QTest::addColumn<quint16>("numLock");
    QTest::addColumn<QList<quint16>>("states");

    // X11's masks: Shift 0x01, Lock 0x02, Control 0x04, Mod1 (Alt) 0x08, Mod2 (Num Lock) 0x10.
    const quint16 ctrlAlt = 0x04 | 0x08;
    QTest::newRow("Ctrl+Alt, Num Lock on Mod2")
        << ctrlAlt << quint16(0x10)
        << QList<quint16> {ctrlAlt, ctrlAlt | 0x02, ctrlAlt | 0x10, ctrlAlt | 0x12};
    QTest::newRow("Num Lock on Mod5")
        << quint16(0x04) << quint16(0x80) << QList<quint16> {0x04, 0x06, 0x84, 0x86};
    QTest::newRow("no Num Lock key") << ctrlAlt << quint16(0) << QList<quint16> {ctrlAlt, ctrlAlt | 0x02};
}

void TestX11Keys::lockedStates()
{
    QFETCH(quint16, modifiers);
    QFETCH(quint16, numLock);
    QFETCH(QList<quint16>, states);
    QCOMPARE(X11Keys::lockedStates(modifiers, numLock, 0x02), states);
}

void TestX11Keys::terminalClasses_data()
{
    QTest::addColumn<QByteArray>("instanceName");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<PasteKeystroke>("keystroke");

    QTest::newRow("GNOME Terminal") << QByteArray("gnome-terminal-server") << QByteArray("Gnome-terminal")
                                    << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Konsole") << QByteArray("konsole") << QByteArray("konsole") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Xfce Terminal, by its class")
        << QByteArray("renamed") << QByteArray("Xfce4-terminal") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Alacritty") << QByteArray("Alacritty") << QByteArray("Alacritty")
                               << PasteKeystroke::CtrlShiftV;
    QTest::newRow("kitty") << QByteArray("kitty") << QByteArray("kitty") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("st") << QByteArray("st-256color") << QByteArray("st-256color")
                        << PasteKeystroke::CtrlShiftV;
    QTest::newRow("WezTerm") << QByteArray("org.wezfurlong.wezterm") << QByteArray("org.wezfurlong.wezterm")
                             << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Wayland: Konsole's app id") << QByteArray("org.kde.konsole") << QByteArray("org.kde.konsole")
                                                << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Wayland: GNOME Terminal's app id")
        << QByteArray("org.gnome.Terminal") << QByteArray("org.gnome.Terminal") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Wayland: Ghostty's app id") << QByteArray("com.mitchellh.ghostty")
                                                << QByteArray("com.mitchellh.ghostty") << PasteKeystroke::CtrlShiftV;
    QTest::newRow("Wayland: a chat program's app id")
        << QByteArray("org.telegram.desktop") << QByteArray("org.telegram.desktop") << PasteKeystroke::CtrlV;
    QTest::newRow("Wayland: a name ending in a dot") << QByteArray("st.") << QByteArray("st.") << PasteKeystroke::CtrlV;
    QTest::newRow("xterm pastes no clipboard")
        << QByteArray("xterm") << QByteArray("XTerm") << PasteKeystroke::None;
    QTest::newRow("urxvt pastes no clipboard")
        << QByteArray("urxvt") << QByteArray("URxvt") << PasteKeystroke::None;
    QTest::newRow("browser") << QByteArray("Navigator") << QByteArray("firefox-esr") << PasteKeystroke::CtrlV;
    QTest::newRow("chat program") << QByteArray("telegram-desktop") << QByteArray("TelegramDesktop")
                                  << PasteKeystroke::CtrlV;
    QTest::newRow("a name that only starts like a terminal's")
        << QByteArray("stalonetray") << QByteArray("stalonetray") << PasteKeystroke::CtrlV;
    QTest::newRow("no class") << QByteArray() << QByteArray() << PasteKeystroke::CtrlV;
}

void TestX11Keys::terminalClasses()
{
    QFETCH(QByteArray, instanceName);
    QFETCH(QByteArray, className);
    QFETCH(PasteKeystroke, keystroke);
    QCOMPARE(TerminalClasses::keystrokeFor(instanceName, className), keystroke);
}

QTEST_GUILESS_MAIN(TestX11Keys)

#include "TestX11Keys.moc"
