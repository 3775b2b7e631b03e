// Each command of the button row, the in-place edit, scrolling and resizing, on the real window
// offscreen with lists of 100 and 100,000 phrases; beside them, reading and plainly writing the
// same files' bytes, which is the least any command that saves could cost.
#include "BenchWindow.h"
#include "LorvoApplication.h"
#include "PhraseFile.h"
#include "PhraseListModel.h"
#include "PhraseListView.h"
#include "TrackedFile.h"
#include "frmLorvo.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using PhraseGenerator::Encoding;

namespace {

constexpr int CopyButton = 1, DeleteButton = 2, InsertButton = 3, AddButton = 4, UpButton = 6, DownButton = 7;

const QString NewPhrase = u"您好，请问有什么可以帮您？"_s;

std::map<std::pair<int, Encoding>, std::unique_ptr<BenchWindow>> windows;

// One window for each size and encoding, kept for all its benchmarks: each benchmark leaves it
// with as many phrases as it found.
BenchWindow &windowFor(int phrases, Encoding encoding)
{
    std::unique_ptr<BenchWindow> &window = windows[{phrases, encoding}];
    if (!window)
        window = std::make_unique<BenchWindow>(phrases, encoding);
    return *window;
}

int middleRow(const BenchWindow &window)
{
    return window.model()->rowCount() / 2;
}

void selectRow(benchmark::State &state, BenchWindow &window)
{
    // Rows whose phrases are the same in every list, whatever its length, so that the same text is
    // copied and shown; between two of them, so that every iteration changes the selection.
    const int row = 50;
    window.list()->scrollTo(window.model()->index(row), QAbstractItemView::PositionAtCenter);
    int next = row;
    for (auto _ : state) {
        window.selectRows({next});
        BenchWindow::settle();
        next = next == row ? row + 1 : row;
    }
    window.list()->scrollTo(window.model()->index(middleRow(window)), QAbstractItemView::PositionAtCenter);
}

void copy(benchmark::State &state, BenchWindow &window)
{
    window.selectRows({middleRow(window)});
    BenchWindow::settle();
    for (auto _ : state) {
        window.click(CopyButton);
        BenchWindow::settle();
    }
}

void add(benchmark::State &state, BenchWindow &window)
{
    window.selectRows({middleRow(window)});
    for (auto _ : state) {
        state.PauseTiming();
        window.edit()->setText(NewPhrase);
        BenchWindow::settle();
        state.ResumeTiming();
        window.click(AddButton);
        BenchWindow::settle();
        state.PauseTiming();
        window.model()->removePhrases({window.model()->rowCount() - 1});
        BenchWindow::settle();
        state.ResumeTiming();
    }
}

void insertAtTop(benchmark::State &state, BenchWindow &window)
{
    for (auto _ : state) {
        state.PauseTiming();
        window.selectRows({0});
        window.edit()->setText(NewPhrase);
        BenchWindow::settle();
        state.ResumeTiming();
        window.click(InsertButton);
        BenchWindow::settle();
        state.PauseTiming();
        window.model()->removePhrases({0});
        BenchWindow::settle();
        state.ResumeTiming();
    }
}

void deleteRow(benchmark::State &state, BenchWindow &window)
{
    const int row = middleRow(window);
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = window.model()->text(row);
        window.selectRows({row});
        BenchWindow::settle();
        state.ResumeTiming();
        window.click(DeleteButton);
        BenchWindow::settle();
        state.PauseTiming();
        window.model()->insertText(row, text);
        BenchWindow::settle();
        state.ResumeTiming();
    }
}

// Every hundredth row of 100,000 (every tenth of a shorter list), selected together.
void deleteScattered(benchmark::State &state, BenchWindow &window)
{
    const int count = window.model()->rowCount();
    const int step = count >= 100'000 ? count / 1000 : 10;
    QList<int> rows;
    for (int row = step / 2; row < count; row += step)
        rows.append(row);
    state.counters["rows"] = double(rows.size());
    for (auto _ : state) {
        state.PauseTiming();
        window.selectRows(rows);
        BenchWindow::settle();
        state.ResumeTiming();
        window.click(DeleteButton);
        BenchWindow::settle();
        state.PauseTiming();
        window.reloadGenerated();
        state.ResumeTiming();
    }
}

// Every phrase of the list, selected together and deleted; the deletion undone unless it is the one timed.
void deleteAll(benchmark::State &state, BenchWindow &window, bool timeTheUndo)
{
    for (auto _ : state) {
        state.PauseTiming();
        window.list()->selectAll();
        BenchWindow::settle();
        if (!timeTheUndo)
            state.ResumeTiming();
        window.click(DeleteButton);
        BenchWindow::settle();
        if (timeTheUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        window.undo();
        BenchWindow::settle();
        if (!timeTheUndo)
            state.ResumeTiming();
    }
}

void deleteAll(benchmark::State &state, BenchWindow &window)
{
    deleteAll(state, window, false);
}

void undoDeleteAll(benchmark::State &state, BenchWindow &window)
{
    deleteAll(state, window, true);
}

void move(benchmark::State &state, BenchWindow &window, int button)
{
    // The selection follows the phrase; putting it back each time keeps the work in the middle of the list.
    const int row = middleRow(window);
    for (auto _ : state) {
        state.PauseTiming();
        window.selectRows({row});
        BenchWindow::settle();
        state.ResumeTiming();
        window.click(button);
        BenchWindow::settle();
    }
}

void moveUp(benchmark::State &state, BenchWindow &window)
{
    move(state, window, UpButton);
}

void moveDown(benchmark::State &state, BenchWindow &window)
{
    move(state, window, DownButton);
}

void editInPlace(benchmark::State &state, BenchWindow &window)
{
    // What the list reports when the user presses Enter in its editor.
    const int row = middleRow(window);
    const QStringList texts {NewPhrase, window.model()->text(row)};
    qsizetype next = 0;
    for (auto _ : state) {
        Q_EMIT window.list()->editEnded(row, texts.at(next));
        BenchWindow::settle();
        next = 1 - next;
    }
}

void scroll(benchmark::State &state, BenchWindow &window)
{
    QScrollBar *bar = window.list()->verticalScrollBar();
    const int end = bar->maximum();
    const QList<int> positions {end / 2, end, end / 7, 0, end * 2 / 3};
    qsizetype next = 0;
    for (auto _ : state) {
        bar->setValue(positions.at(next));
        window.list()->viewport()->repaint();
        next = (next + 1) % positions.size();
    }
}

void resize(benchmark::State &state, BenchWindow &window)
{
    const QList<QSize> sizes {{800, 600}, {1100, 760}, {640, 480}};
    qsizetype next = 0;
    for (auto _ : state) {
        window.form()->resize(sizes.at(next));
        BenchWindow::settle();
        window.form()->repaint();
        next = (next + 1) % sizes.size();
    }
    window.form()->resize(sizes.front());
    BenchWindow::settle();
}

void readFiles(benchmark::State &state, BenchWindow &window)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int n = 1; n <= TLorvoForm::CategoryCount; ++n) {
            QFile file(QDir(window.folder()).filePath(u"data/lv_%1.txt"_s.arg(n)));
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot open a phrase file");
            const QByteArray content = file.readAll();
            benchmark::DoNotOptimize(content.data());
            bytes += content.size();
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void writeFile(benchmark::State &state, BenchWindow &window)
{
    const QByteArray &bytes = window.generatedBytes();
    QFile file(QDir(window.folder()).filePath(u"plain-write.txt"_s));
    for (auto _ : state) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            state.SkipWithError("cannot write");
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The save every command ends with, alone: a new file beside the old, flushed to disk, put in its place.
void wholeFileSave(benchmark::State &state, BenchWindow &window)
{
    const QByteArray &bytes = window.generatedBytes();
    const QString path = QDir(window.folder()).filePath(u"whole-file-save.txt"_s);
    for (auto _ : state)
        PhraseFile::write(path, bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The save every command ends with since files are watched: the same, checked first that no other
// program changed the file since the last save (back to back, so the bytes are compared too).
void trackedSave(benchmark::State &state, BenchWindow &window)
{
    const QByteArray &bytes = window.generatedBytes();
    TrackedFile file(QDir(window.folder()).filePath(u"tracked-save.txt"_s));
    for (auto _ : state) {
        if (file.save(bytes) != WholeFile::SaveResult::Saved)
            state.SkipWithError("not saved");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// From another program writing the list's file to the list showing it: the watcher's quiet time,
// then reading the file again.
void outsideChange(benchmark::State &state, BenchWindow &window)
{
    const QString path = QDir(window.folder()).filePath(u"data/lv_1.txt"_s);
    const QByteArray generated = window.generatedBytes();
    const QByteArray longer = "另一个程序写的\r\n" + generated;
    bool useLonger = true;
    for (auto _ : state) {
        const QByteArray &bytes = useLonger ? longer : generated;
        const int rows = window.model()->rowCount() + (useLonger ? 1 : -1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            state.SkipWithError("cannot write");
        file.close();
        while (window.model()->rowCount() != rows)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        useLonger = !useLonger;
    }
    if (!useLonger)
        window.reloadGenerated();
}

using Body = void (*)(benchmark::State &, BenchWindow &);

// Other work on the machine only ever adds time: the fastest repetition is the command's own cost.
double fastest(const std::vector<double> &repetitions)
{
    return *std::min_element(repetitions.begin(), repetitions.end());
}

struct Benchmark
{
    const char *name;
    Body body;
    // What writes a file waits for the disk, which the process's CPU time would leave out. The
    // rest is timed by CPU time, which other work on this small shared machine disturbs less.
    bool writes;
    // Those that wait for the watcher's quiet time take a few iterations, not as many as fill half a second.
    int iterations = 0;
};

void registerAll()
{
    const Benchmark benchmarks[] {
        {"command/select_row", selectRow, false},
        {"command/copy", copy, false},
        {"command/add", add, true},
        {"command/insert_at_top", insertAtTop, true},
        {"command/delete_row", deleteRow, true},
        {"command/delete_scattered", deleteScattered, true},
        {"command/delete_all", deleteAll, true},
        {"command/undo_delete_all", undoDeleteAll, true},
        {"command/move_up", moveUp, true},
        {"command/move_down", moveDown, true},
        {"command/edit_in_place", editInPlace, true},
        {"view/scroll", scroll, false},
        {"view/resize", resize, false},
        {"reference/read_7_files", readFiles, false},
        {"reference/plain_write", writeFile, true},
        {"reference/whole_file_save", wholeFileSave, true},
        {"reference/tracked_save", trackedSave, true},
        {"view/outside_change", outsideChange, true, 4},
    };
    // The two lengths of list one right after the other, so that the same conditions meet both.
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Gb18030}) {
        for (const auto &[name, body, writes, iterations] : benchmarks) {
            for (const int phrases : {100, 100'000}) {
                const std::string fullName = std::string(name) + '/'
                                             + PhraseGenerator::nameOf(encoding).toStdString() + '/'
                                             + std::to_string(phrases);
                auto *registered = benchmark::RegisterBenchmark(
                    fullName.c_str(),
                    [body = body, phrases, encoding](benchmark::State &state) {
                        body(state, windowFor(phrases, encoding));
                    });
                registered->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
                if (writes)
                    registered->UseRealTime();
                if (iterations > 0)
                    registered->Iterations(iterations);
            }
        }
    }
}

// A message box would wait for a user who is not there: report it and stop instead.
void stopAtMessageBoxes(QTimer &timer)
{
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "message box: %s\n", qPrintable(box->text()));
            std::_Exit(1);
        }
    });
    timer.start(200);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LorvoApplication app(argc, argv);
    QTimer messageBoxWatch;
    stopAtMessageBoxes(messageBoxWatch);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    windows.clear();
    benchmark::Shutdown();
    return 0;
}
