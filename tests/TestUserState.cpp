#include "TestFiles.h"
#include "UserState.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUserState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesSurviveARestart();
    void brokenFileGivesEmptyStateAndIsReplaced_data();
    void brokenFileGivesEmptyStateAndIsReplaced();
    void writesLaterNotAtOnce();
    void pathIsPerFolderAndOutsideIt();
};

void TestUserState::valuesSurviveARestart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sub/state.json"_s);
    {
        UserState state(path);
        state.setValue(u"usage"_s, QJsonObject {{u"a"_s, 3}});
        state.setValue(u"fields"_s, QJsonArray {u"王先生"_s});
    }
    UserState again(path);
    QCOMPARE(again.value(u"usage"_s), QJsonValue(QJsonObject {{u"a"_s, 3}}));
    QCOMPARE(again.value(u"fields"_s), QJsonValue(QJsonArray {u"王先生"_s}));
    QVERIFY(again.value(u"missing"_s).isUndefined());
}

void TestUserState::brokenFileGivesEmptyStateAndIsReplaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("\x01\x02garbage");
    QTest::newRow("cut off") << QByteArray(R"({"usage": {"a": 3)");
    QTest::newRow("an array, not an object") << QByteArray("[1, 2]");
    QTest::newRow("empty") << QByteArray();
}

void TestUserState::brokenFileGivesEmptyStateAndIsReplaced()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"state.json"_s);
    TestFiles::writeBytes(path, bytes);
    {
        UserState state(path);
        QVERIFY(state.value(u"usage"_s).isUndefined());
        state.setValue(u"usage"_s, QJsonObject {{u"b"_s, 1}});
    }
    const QJsonDocument written = QJsonDocument::fromJson(TestFiles::readBytes(path));
    QCOMPARE(written.object(), (QJsonObject {{u"usage"_s, QJsonObject {{u"b"_s, 1}}}}));
}

void TestUserState::writesLaterNotAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"state.json"_s);
    UserState state(path);
    state.setValue(u"usage"_s, 1);
    state.setValue(u"usage"_s, 2);
    QVERIFY(!QFileInfo::exists(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), UserState::SaveDelayMs * 3);
    QCOMPARE(UserState(path).value(u"usage"_s), QJsonValue(2));
}

void TestUserState::pathIsPerFolderAndOutsideIt()
{
    QTemporaryDir stateHome;
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    const QString a = UserState::pathFor(folderA.path());
    QCOMPARE(UserState::pathFor(folderA.path() + u"/."_s), a);
    QVERIFY(a != UserState::pathFor(folderB.path()));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QVERIFY2(a.startsWith(stateHome.path() + u'/'), qPrintable(a));
#endif
    QVERIFY(!a.startsWith(folderA.path()));
}

QTEST_GUILESS_MAIN(TestUserState)
#include "TestUserState.moc"
