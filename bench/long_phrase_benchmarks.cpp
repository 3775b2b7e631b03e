// A phrase of 10 MB in the first category, between two short ones: selecting it, opening it in
// place with F2 and closing it with Enter (its save included), on the real window offscreen.
#include "LorvoApplication.h"
#include "PhraseListModel.h"
#include "PhraseListView.h"
#include "frmLorvo.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct LongPhraseWindow
{
    QTemporaryDir dir;
    std::unique_ptr<TLorvoForm> form;
    PhraseListView *list = nullptr;

    LongPhraseWindow()
    {
        QDir(dir.path()).mkdir(u"data"_s);
        QByteArray phrase;
        while (phrase.size() < (10 << 20))
            phrase += u"您好，请问有什么可以帮您？"_s.toUtf8();
        QFile file(dir.filePath(u"data/lv_1.txt"_s));
        file.open(QIODevice::WriteOnly);
        file.write("short\r\n" + phrase + "\r\nshort\r\n");
        file.close();
        form = std::make_unique<TLorvoForm>(dir.path());
        form->resize(800, 600);
        form->show();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the window did not become active");
        form->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(1);
        list = form->findChild<PhraseListView *>(u"ListView1"_s);
        QCoreApplication::processEvents();
    }

    void click(int row) const
    {
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        QCoreApplication::processEvents();
    }
};

LongPhraseWindow &window()
{
    static LongPhraseWindow instance;
    return instance;
}

void selectLongPhrase(benchmark::State &state)
{
    LongPhraseWindow &w = window();
    for (auto _ : state) {
        state.PauseTiming();
        w.click(0);
        state.ResumeTiming();
        w.click(1);
    }
}

void editLongPhraseInPlace(benchmark::State &state)
{
    LongPhraseWindow &w = window();
    w.click(0);
    w.click(1);
    for (auto _ : state) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        if (editor == w.list) {
            state.SkipWithError("F2 opened no editor");
            break;
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    LorvoApplication app(argc, argv);
    benchmark::RegisterBenchmark("long_phrase/select", selectLongPhrase)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("long_phrase/edit_in_place", editLongPhraseInPlace)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
