#include "DataFolder.h"
#include "LorvoError.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The files of a folder, relative path to bytes.
using Files = QMap<QString, QByteArray>;

class TestDataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void samplesBesideTheInstalledExecutable();
    void open_data();
    void open();
    void startAfterOneCutShort_data();
    void startAfterOneCutShort();
    void firstStartErrors_data();
    void firstStartErrors();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString executableDir() const { return path(u"install/bin"_s); }
    QString samplesDir() const { return DataFolder::samplesFolder(executableDir()); }
    QString userFolder() const;
    QString userParent() const { return QFileInfo(userFolder()).absolutePath(); }
    /** Everything a failed first start must leave as it was. */
    QString userHome() const;
    static void writeFiles(const QString &folder, const Files &files);
    static Files readFiles(const QString &folder);
    bool layOutFault(const QString &fault);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Installed beside the executable's folder, as the package lays them out.
const Files Samples {
    {u"data/lv_1.txt"_s, "sample one\r\n"},
    {u"data/lv_2.txt"_s, "\xff\xfe"_ba + TestFiles::utf16(u"二\r\n", true)},
    {u"data/lv_3.txt"_s, "\xc8\xfd\r\n"_ba}, // GB18030
    {u"data/lv_4.txt"_s, ""},
    {u"data/lv_5.txt"_s, "five\r\n"},
    {u"data/lv_6.txt"_s, "six"},
    {u"data/lv_7.txt"_s, "seven\r\n"},
    {u"Lorvo.ini"_s, "[Option]\r\nTop=0\r\n"},
};

// What a user has already, in the folder a start finds: never to be replaced or added to.
const Files UsersOwn {
    {u"data/lv_1.txt"_s, "my own phrase\r\n"},
    {u"notes.txt"_s, "kept"},
};

} // namespace

void TestDataFolder::initTestCase()
{
    // As the application object names itself: the folder takes its name from the application.
    QCoreApplication::setApplicationName(u"Mevra"_s);
}

QString TestDataFolder::userFolder() const
{
#ifdef Q_OS_WIN
    // Windows keeps the folder in the user's profile (%APPDATA%), which no variable moves: the
    // toolkit's test mode gives the test a folder of its own there.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#else
    return path(u"home/.local/share/Mevra"_s);
#endif
}

QString TestDataFolder::userHome() const
{
#ifdef Q_OS_WIN
    return userParent();
#else
    return path(u"home"_s);
#endif
}

void TestDataFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // An empty home: not even ~/.local/share is there yet.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"home/.local/share"_s)));
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(true);
    // The test's own folder in the profile, which a row may have left as a file, or a folder.
    QFile::remove(userParent());
    QVERIFY(QDir(userParent()).removeRecursively());
#endif
    writeFiles(samplesDir(), Samples);
    // A portable folder's files beside the executable, which the installed program must not take.
    writeFiles(executableDir(), {{u"data/lv_1.txt"_s, "beside the executable\r\n"}, {u"Lorvo.ini"_s, ""}});
}

void TestDataFolder::cleanup()
{
    TestFiles::limitFileSize(0);
    qunsetenv("XDG_DATA_HOME");
}

void TestDataFolder::writeFiles(const QString &folder, const Files &files)
{
    QVERIFY(QDir().mkpath(folder));
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        TestFiles::writeBytes(QDir(folder).filePath(file.key()), file.value());
}

Files TestDataFolder::readFiles(const QString &folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), TestFiles::readBytes(file));
    }
    return files;
}

void TestDataFolder::samplesBesideTheInstalledExecutable()
{
    // Found from wherever the package put the executable, not at a fixed system path.
    QVERIFY2(samplesDir().startsWith(path(u"install/"_s)), qPrintable(samplesDir()));
    QCOMPARE(DataFolder::userFolder(), userFolder());
}

void TestDataFolder::open_data()
{
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<bool>("folderThere"); // the user folder exists when the program starts
    QTest::addColumn<Files>("filesThere"); // and holds these
    QTest::addColumn<bool>("usesUserFolder");
    QTest::addColumn<Files>("filesAfter"); // in the user folder

    QTest::newRow("portable: beside the executable, no user folder made")
        << false << false << Files() << false << Files();
    QTest::newRow("portable: beside the executable though a user folder exists")
        << false << true << UsersOwn << false << UsersOwn;
    QTest::newRow("per user, first start: the folder made of the samples")
        << true << false << Files() << true << Samples;
    QTest::newRow("per user, later start: the folder taken as it is")
        << true << true << UsersOwn << true << UsersOwn;
    QTest::newRow("per user: an empty folder is not filled in") << true << true << Files() << true << Files();
}

void TestDataFolder::open()
{
    QFETCH(bool, perUser);
    QFETCH(bool, folderThere);
    QFETCH(Files, filesThere);
    QFETCH(bool, usesUserFolder);
    QFETCH(Files, filesAfter);
    if (folderThere)
        writeFiles(userFolder(), filesThere);
    const Files besideExecutable = readFiles(executableDir());

    const QString folder
        = DataFolder::open(perUser ? DataFolder::Mode::PerUser : DataFolder::Mode::Portable, executableDir());

    QCOMPARE(folder, usesUserFolder ? userFolder() : executableDir());
    if (!folderThere && filesAfter.isEmpty()) {
        QVERIFY(!QFileInfo::exists(userParent()));
    } else {
        QCOMPARE(readFiles(userFolder()), filesAfter);
        // Nothing else beside it: no half-made folder of a first start left over.
        QCOMPARE(QDir(userParent())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {u"Mevra"_s});
    }
    QCOMPARE(readFiles(executableDir()), besideExecutable);
    QCOMPARE(readFiles(samplesDir()), Samples);
}

void TestDataFolder::startAfterOneCutShort_data()
{
    QTest::addColumn<bool>("lockLeft");
    QTest::newRow("its hidden folder left") << false;
    QTest::newRow("its hidden folder and its lock left") << true;
}

// A first start killed while it laid out the folder: the next start cleans up after it.
void TestDataFolder::startAfterOneCutShort()
{
    QFETCH(bool, lockLeft);
    const QString share = userParent();
    writeFiles(share + u"/.Mevra-a1B2c3"_s, {{u"data/lv_1.txt"_s, "一\r\n"}});
    writeFiles(share + u"/.Mevra-Zz9999"_s, {});
    writeFiles(share, {{u".Mevra-notes.txt"_s, "someone else's"}});
    if (lockLeft) // as a killed process leaves it: a process id that no longer runs
        writeFiles(share, {{u".Mevra.lock"_s, "4194303\nMevra\n" + QSysInfo::machineHostName().toUtf8() + "\n"}});

    QCOMPARE(DataFolder::open(DataFolder::Mode::PerUser, executableDir()), userFolder());
    QCOMPARE(readFiles(userFolder()), Samples);
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {u".Mevra-notes.txt"_s, u"Mevra"_s}));
}

bool TestDataFolder::layOutFault(const QString &fault)
{
    if (fault == u"sample missing"_s)
        return QFile::remove(QDir(samplesDir()).filePath(u"data/lv_5.txt"_s));
    if (fault == u"sample unreadable"_s) {
        const QString sample = QDir(samplesDir()).filePath(u"Lorvo.ini"_s);
        return QFile::remove(sample) && TestFiles::makeUnopenable(sample);
    }
    if (fault == u"file in place of the folder"_s) {
        TestFiles::writeBytes(userFolder(), "not a folder");
        return true;
    }
    if (fault == u"broken link in place of the folder"_s) {
        return QDir().mkpath(userParent()) && QFile::link(path(u"gone"_s), userFolder());
    }
    if (fault == u"file in place of its parent"_s) {
        TestFiles::writeBytes(userParent(), "not a folder");
        return true;
    }
    if (fault == u"disk full"_s) {
        // The samples are written one after the other: the disk fills up halfway through.
        TestFiles::writeBytes(QDir(samplesDir()).filePath(u"data/lv_4.txt"_s), QByteArray(8192, 'x'));
        return QDir().mkpath(userParent()) && TestFiles::limitFileSize(4096);
    }
    return false;
}

void TestDataFolder::firstStartErrors_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // with <user> for the user folder, <samples> for the samples folder

    const QString cannotCreate = u"无法创建数据文件夹：<user>"_s;
    const QString noSample = u"示例文件缺失或无法读取，请重新安装本程序：<samples>/"_s;
    QTest::newRow("a sample file missing") << u"sample missing"_s << noSample + u"data/lv_5.txt"_s;
    QTest::newRow("a sample file unreadable") << u"sample unreadable"_s << noSample + u"Lorvo.ini"_s;
    QTest::newRow("a file where the folder should be") << u"file in place of the folder"_s << cannotCreate;
    QTest::newRow("a broken link where the folder should be")
        << u"broken link in place of the folder"_s << cannotCreate;
    QTest::newRow("a file where its parent should be") << u"file in place of its parent"_s << cannotCreate;
    QTest::newRow("the disk full halfway") << u"disk full"_s << cannotCreate;
}

void TestDataFolder::firstStartErrors()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (!layOutFault(fault))
        QSKIP("this fault cannot be laid out here");
    const Files before = readFiles(userHome());
    const auto entries = [this] {
        return QDir(userParent())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList entriesBefore = entries();

    QString error = u"<no error>"_s;
    try {
        DataFolder::open(DataFolder::Mode::PerUser, executableDir());
    } catch (const LorvoError &e) {
        error = e.message();
    }
    TestFiles::limitFileSize(0);

    message.replace(u"<user>"_s, userFolder()).replace(u"<samples>"_s, samplesDir());
    QCOMPARE(error, QDir::toNativeSeparators(message));
    // Nothing half-made left for a later start to take as the user's folder, nothing replaced.
    QCOMPARE(readFiles(userHome()), before);
    QCOMPARE(entries(), entriesBefore);
    QVERIFY(!QFileInfo(userFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
