#include "ListTexts.h"
#include "LorvoApplication.h"
#include "MessageBoxCatcher.h"
#include "PhraseListModel.h"
#include "PhraseListView.h"
#include "TestFiles.h"
#include "frmLorvo.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

/** Answers the next colour dialog that opens: notes the colour it opened on, then picks one or cancels. */
class ColorDialogDriver : public QObject
{
public:
    explicit ColorDialogDriver(QColor pick)
        : m_pick(pick)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ColorDialogDriver::answer);
        m_timer.start();
    }

    QColor openedOn;
    int answered = 0;

private:
    void answer()
    {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        openedOn = dialog->currentColor();
        ++answered;
        if (m_pick.isValid()) {
            dialog->setCurrentColor(m_pick);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    QColor m_pick;
    QTimer m_timer;
};

class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void settingsAtStartUpAndShutdown_data();
    void settingsAtStartUpAndShutdown();
    void checkBoxSwitchesStayOnTop();
    void chosenColourReachesListsAndFile();
    void cancelledColourDialogChangesNothing();
    void customColoursLastOneRun();
    void settingsWriteFailsAtShutdown();
    void unreadableSettingsFileCountsAsPresent();
    void linkOpensThePublishersSite();
    void hiddenRowsAreWired();

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_openedUrls.append(url); }

private:
    QString settingsPath() const { return QDir::toNativeSeparators(m_dir->filePath(u"Lorvo.ini"_s)); }
    void makeForm();
    template<typename T>
    T *control(const QString &name) const { return m_form->findChild<T *>(name); }
    PhraseListView *list(int n) const { return control<PhraseListView>(u"ListView%1"_s.arg(n)); }
    QStringList texts(int n) const { return listTexts(list(n)); }
    void clickSwatch(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageBoxCatcher> m_catcher;
    std::unique_ptr<TLorvoForm> m_form;
    QList<QUrl> m_openedUrls;
};

namespace {

const QByteArray Phrases("一\r\n二\r\n三\r\n");

QColor listColor(const PhraseListView *list)
{
    return list->palette().color(QPalette::Active, QPalette::Base);
}

QColor swatchColor(const QWidget *swatch)
{
    return swatch->palette().color(QPalette::Window);
}

} // namespace

void TestSettingsPage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"data"_s));
    for (int n = 1; n <= 7; ++n)
        TestFiles::writeBytes(m_dir->filePath(u"data/lv_%1.txt"_s.arg(n)), Phrases);
    m_catcher = std::make_unique<MessageBoxCatcher>();
}

void TestSettingsPage::cleanup()
{
    m_form.reset();
    m_catcher.reset();
}

void TestSettingsPage::makeForm()
{
    m_form = std::make_unique<TLorvoForm>(m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    control<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(8);
}

void TestSettingsPage::clickSwatch(const QString &name) const
{
    QWidget *swatch = control<QWidget>(name);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
}

void TestSettingsPage::settingsAtStartUpAndShutdown_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no settings file
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<QColor>("color"); // of the swatch and the lists; invalid: the lists keep their own
    QTest::addColumn<QByteArray>("written"); // after shutdown; null: still no file

    const QColor grey(0xC0, 0xC0, 0xC0);
    QTest::newRow("no file") << QByteArray() << false << QColor() << QByteArray();
    QTest::newRow("empty file") << QByteArray("") << true << grey
                                << QByteArray("[Option]\r\nTop=1\r\nBkColor=12632256\r\n");
    QTest::newRow("empty section") << QByteArray("[Option]\n") << true << grey
                                   << QByteArray("[Option]\nTop=1\r\nBkColor=12632256\r\n");
    QTest::newRow("off, red") << QByteArray("[Option]\r\nTop=0\r\nBkColor=255\r\n") << false << QColor(255, 0, 0)
                              << QByteArray("[Option]\r\nTop=0\r\nBkColor=255\r\n");
    QTest::newRow("5 is on, hexadecimal blue") << QByteArray("[option]\r\nTOP=5\r\nbkcolor=$FF0000\r\n") << true
                                               << QColor(0, 0, 255)
                                               << QByteArray("[option]\r\nTOP=1\r\nbkcolor=16711680\r\n");
    QTest::newRow("a word is on") << QByteArray("[Option]\r\nTop=false\r\nBkColor=0\r\n") << true << QColor(0, 0, 0)
                                  << QByteArray("[Option]\r\nTop=1\r\nBkColor=0\r\n");
    QTest::newRow("other sections kept") << QByteArray("; mine\r\n[Window]\r\nTop=0\r\n\r\n[Option]\r\nTop=0\r\n") << false
                                         << grey
                                         << QByteArray("; mine\r\n[Window]\r\nTop=0\r\n\r\n[Option]\r\nTop=0\r\nBkColor=12632256\r\n");
}

void TestSettingsPage::settingsAtStartUpAndShutdown()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, onTop);
    QFETCH(QColor, color);
    QFETCH(QByteArray, written);

    const QColor defaultListColor = PhraseListView().palette().color(QPalette::Base);
    if (!file.isNull())
        TestFiles::writeBytes(settingsPath(), file);
    makeForm();
    QCOMPARE(control<QCheckBox>(u"CheckBox1"_s)->isChecked(), onTop);
    QCOMPARE(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(swatchColor(control<QWidget>(u"Panel4"_s)), color.isValid() ? color : QColor(Qt::white));
    for (int n = 1; n <= 7; ++n) {
        QCOMPARE(listColor(list(n)), color.isValid() ? color : defaultListColor);
        QCOMPARE(texts(n), (QStringList {u"一"_s, u"二"_s, u"三"_s}));
    }

    m_form.reset();
    QCOMPARE(QFileInfo::exists(settingsPath()), !written.isNull());
    if (!written.isNull())
        QCOMPARE(TestFiles::readBytes(settingsPath()), written);
    QCOMPARE(m_catcher->texts(), QStringList());
}

void TestSettingsPage::checkBoxSwitchesStayOnTop()
{
    TestFiles::writeBytes(settingsPath(), "[Option]\r\nTop=0\r\n");
    makeForm();
    auto *checkBox = control<QCheckBox>(u"CheckBox1"_s);
    m_form->move(40, 30);
    const QRect place = m_form->geometry();
    list(7)->selectRow(1);

    QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(5, checkBox->height() / 2));
    QVERIFY(checkBox->isChecked());
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->geometry(), place);
    QCOMPARE(texts(7), (QStringList {u"一"_s, u"二"_s, u"三"_s}));
    QVERIFY(!list(7)->selectionModel()->hasSelection());

    QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(5, checkBox->height() / 2));
    QVERIFY(!m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->geometry(), place);

    QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(5, checkBox->height() / 2));
    m_form.reset();
    QCOMPARE(TestFiles::readBytes(settingsPath()), QByteArray("[Option]\r\nTop=1\r\nBkColor=12632256\r\n"));
}

void TestSettingsPage::chosenColourReachesListsAndFile()
{
    TestFiles::writeBytes(settingsPath(), "[Other]\r\nBkColor=1\r\n[Option]\r\nTop=0\r\nBkColor=255\r\n");
    makeForm();
    const QColor chosen(10, 20, 30);
    {
        ColorDialogDriver driver(chosen);
        clickSwatch(u"Panel4"_s);
        QCOMPARE(driver.answered, 1);
        QCOMPARE(driver.openedOn, QColor(Qt::black)); // not the swatch's red
    }
    QCOMPARE(swatchColor(control<QWidget>(u"Panel4"_s)), chosen);
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(listColor(list(n)), chosen);
    {
        ColorDialogDriver driver(QColor(1, 2, 3));
        clickSwatch(u"Panel4"_s);
        QCOMPARE(driver.openedOn, chosen);
    }
    m_form.reset();
    QCOMPARE(TestFiles::readBytes(settingsPath()),
             QByteArray("[Other]\r\nBkColor=1\r\n[Option]\r\nTop=0\r\nBkColor=197121\r\n"));
}

void TestSettingsPage::cancelledColourDialogChangesNothing()
{
    TestFiles::writeBytes(settingsPath(), "[Option]\r\nTop=0\r\nBkColor=255\r\n");
    makeForm();
    {
        ColorDialogDriver driver(QColor(1, 2, 3));
        clickSwatch(u"Panel4"_s);
    }
    {
        ColorDialogDriver driver {QColor()};
        clickSwatch(u"Panel4"_s);
        QCOMPARE(driver.answered, 1);
        QCOMPARE(driver.openedOn, QColor(1, 2, 3));
    }
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(listColor(list(n)), QColor(1, 2, 3));
    {
        ColorDialogDriver driver(QColor(9, 9, 9));
        clickSwatch(u"Panel4"_s);
        QCOMPARE(driver.openedOn, QColor(1, 2, 3)); // a cancel leaves the last confirmed colour
    }
}

void TestSettingsPage::customColoursLastOneRun()
{
    // main() points the user's configuration folders here.
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(home.startsWith(QDir::tempPath()));
    makeForm();
    {
        ColorDialogDriver driver(QColor(1, 2, 3));
        QColorDialog::setCustomColor(0, QColor(200, 100, 50)); // as the dialog's "add to custom colours" does
        clickSwatch(u"Panel4"_s);
    }
    m_form.reset();
    QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
}

void TestSettingsPage::settingsWriteFailsAtShutdown()
{
    // Bigger than the file size the process may write: the replacement cannot be written.
    const QByteArray original = "[Option]\r\nTop=0\r\nBkColor=255\r\n;" + QByteArray(8192, '-') + "\r\n";
    TestFiles::writeBytes(settingsPath(), original);
    makeForm();
    if (!TestFiles::limitFileSize(4096))
        QSKIP("cannot limit the size of written files here");
    m_form.reset();
    TestFiles::limitFileSize(0);

    QCOMPARE(m_catcher->texts(), QStringList {u"Unable to write to "_s + settingsPath() + u'.'});
    const MessageBoxCatcher::Message &report = m_catcher->messages().first();
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.title, LorvoApplication::titleFor(QApplication::applicationFilePath()));
    QCOMPARE(TestFiles::readBytes(settingsPath()), original);
}

void TestSettingsPage::unreadableSettingsFileCountsAsPresent()
{
    if (!TestFiles::makeUnreadableFile(settingsPath()))
        QSKIP("no way to make an unreadable regular file here");
    makeForm();
    QVERIFY(control<QCheckBox>(u"CheckBox1"_s)->isChecked());
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(listColor(list(1)), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(m_catcher->texts(), QStringList());

    m_form.reset();
    QCOMPARE(m_catcher->texts(), QStringList {u"Unable to write to "_s + settingsPath() + u'.'});
    QVERIFY(QFileInfo(settingsPath()).isSymLink());
}

void TestSettingsPage::linkOpensThePublishersSite()
{
    QDesktopServices::setUrlHandler(u"http"_s, this, "openUrl");
    makeForm();
    for (int page : {0, 3, 8}) {
        control<QTabWidget>(u"PageControl1"_s)->setCurrentIndex(page);
        QTest::mouseClick(control<QToolButton>(u"SpeedButton5"_s), Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(m_openedUrls, QList<QUrl>(3, QUrl(u"http://www.corvane.example"_s)));
}

void TestSettingsPage::hiddenRowsAreWired()
{
    makeForm();
    auto *upDown = control<QSpinBox>(u"UpDown1"_s);
    upDown->setValue(20);
    QCOMPARE(control<QLineEdit>(u"Edit2"_s)->text(), u"20"_s);
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(list(n)->font().pointSize(), 20);
    upDown->setValue(40);
    upDown->stepUp();
    QCOMPARE(control<QLineEdit>(u"Edit2"_s)->text(), u"5"_s);

    ColorDialogDriver driver(QColor(0, 128, 0));
    clickSwatch(u"Panel5"_s);
    QCOMPARE(driver.answered, 1);
    QCOMPARE(swatchColor(control<QWidget>(u"Panel5"_s)), QColor(0, 128, 0));
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(list(n)->palette().color(QPalette::Text), QColor(0, 128, 0));
    QCOMPARE(swatchColor(control<QWidget>(u"Panel4"_s)), QColor(Qt::white));
}

int main(int argc, char *argv[])
{
    // The toolkit must not keep anything in the user's folders: give it empty ones to look at.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    LorvoApplication app(argc, argv);
    TestSettingsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSettingsPage.moc"
