#include "LorvoError.h"
#include "RunKeyEntry.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/**
 * The autostart value on Windows: written, read back and removed through the registry (under a key of
 * the test's own, not the user's Run key); elsewhere through the file the settings keep it in.
 */
class TestRunKeyEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void enableAndDisable_data();
    void enableAndDisable();
    void showsWhatIsThere_data();
    void showsWhatIsThere();

private:
    QString m_key;
    QTemporaryDir m_dir;
};

void TestRunKeyEntry::init()
{
#ifdef Q_OS_WIN
    m_key = u"HKEY_CURRENT_USER\\Software\\Corvane\\MevraTest\\Run"_s;
#else
    m_key = m_dir.filePath(u"Run.ini"_s);
#endif
}

void TestRunKeyEntry::cleanup()
{
    QSettings(m_key, QSettings::NativeFormat).clear();
}

void TestRunKeyEntry::enableAndDisable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::newRow("plain") << m_dir.filePath(u"Lorvo.exe"_s);
    QTest::newRow("blank") << m_dir.filePath(u"Program Files/Mevra/Lorvo.exe"_s);
    QTest::newRow("Chinese and percent") << m_dir.filePath(u"用户 100%/Lorvo.exe"_s);
}

void TestRunKeyEntry::enableAndDisable()
{
    QFETCH(QString, executable);

    RunKeyEntry entry(executable, m_key);
    QVERIFY(!entry.isEnabled());
    entry.enable();
    QVERIFY(entry.isEnabled());
    const QString value = QSettings(m_key, QSettings::NativeFormat).value(u"Mevra"_s).toString();
    QCOMPARE(value, u"\""_s + QDir::toNativeSeparators(executable) + u"\" --hidden"_s);
    QCOMPARE(RunKeyEntry::programOf(value), QDir::toNativeSeparators(executable));
    QVERIFY(!RunKeyEntry(executable + u"2"_s, m_key).isEnabled());

    entry.disable();
    QVERIFY(!entry.isEnabled());
    QVERIFY(!QSettings(m_key, QSettings::NativeFormat).contains(u"Mevra"_s));
    entry.disable(); // nothing there: nothing to do
}

void TestRunKeyEntry::showsWhatIsThere_data()
{
    QTest::addColumn<QString>("value"); // %1: this executable's native path
    QTest::addColumn<bool>("enabled");

    QTest::newRow("this executable, quoted") << u"\"%1\" --hidden"_s << true;
    QTest::newRow("this executable, unquoted") << u"%1"_s << true;
    QTest::newRow("another copy") << u"\"C:\\elsewhere\\Lorvo.exe\" --hidden"_s << false;
    QTest::newRow("no closing quote") << u"\"%1 --hidden"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestRunKeyEntry::showsWhatIsThere()
{
    QFETCH(QString, value);
    QFETCH(bool, enabled);

    const QString executable = m_dir.filePath(u"Lorvo.exe"_s);
    QSettings(m_key, QSettings::NativeFormat)
        .setValue(u"Mevra"_s, value.contains(u"%1"_s) ? value.arg(QDir::toNativeSeparators(executable)) : value);
    RunKeyEntry entry(executable, m_key);
    QCOMPARE(entry.isEnabled(), enabled);
    // Whatever was there, enabling makes it this executable's.
    entry.enable();
    QVERIFY(entry.isEnabled());
}

QTEST_GUILESS_MAIN(TestRunKeyEntry)

#include "TestRunKeyEntry.moc"
