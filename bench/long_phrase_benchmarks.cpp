// A phrase of 10 MB in the first category, between two short ones: selecting it, opening it in
// place with F2 and closing it with Enter (its save included), on the real window offscreen.
#include "LorvoApplication.h"
#include "OneListWindow.h"
#include "PhraseListView.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

OneListWindow &window()
{
    static OneListWindow instance([] {
        QByteArray phrase;
        while (phrase.size() < (10 << 20))
            phrase += u"您好，请问有什么可以帮您？"_s.toUtf8();
        return "short\r\n" + phrase + "\r\nshort\r\n";
    }());
    return instance;
}

void selectLongPhrase(benchmark::State &state)
{
    OneListWindow &w = window();
    for (auto _ : state) {
        state.PauseTiming();
        w.click(0);
        state.ResumeTiming();
        w.click(1);
    }
}

void editLongPhraseInPlace(benchmark::State &state)
{
    OneListWindow &w = window();
    w.click(0);
    w.click(1);
    for (auto _ : state) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        if (editor == w.list()) {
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
