// Searching 7 × 100,000 phrases in the picker, with a history of 5,000 phrases chosen, as a user
// types a query letter by letter: for each keystroke, the time until the first results are drawn,
// ranked, the whole search, and the longest step the event loop waited for. Beside them, the memory
// the results of a one-letter query take, the memory of the history, and the list of the most used
// phrases the empty picker shows.
#include "LorvoApplication.h"
#include "PhraseGenerator.h"
#include "PhraseListModel.h"
#include "PhrasePicker.h"
#include "PhraseSearch.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using PhraseGenerator::Encoding;

namespace {

constexpr int Phrases = 100'000;
constexpr int UsedPhrases = 5'000;

/** Seven lists of generated phrases and a picker over them, shown offscreen. */
struct Setting
{
    explicit Setting(Encoding encoding)
    {
        std::array<const PhraseListModel *, 7> pointers;
        for (int n = 0; n < 7; ++n) {
            lists[n] = std::make_unique<PhraseListModel>();
            lists[n]->load(PhraseGenerator::fileBytes(Phrases, encoding, unsigned(n + 1)));
            pointers[n] = lists[n].get();
        }
        picker = std::make_unique<PhrasePicker>(pointers, QStringList(7, u"常用语"_s));
        picker->show();
        line = picker->findChild<QLineEdit *>(u"searchLine"_s);
        search = picker->findChild<PhraseSearch *>(u"search"_s);
        // A history of 5,000 phrases chosen from all seven lists, some many times.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        quint32 random = 7;
        for (int i = 0; i < UsedPhrases * 3; ++i) {
            random = random * 1103515245 + 12345;
            const int phrase = int((random >> 8) % UsedPhrases);
            search->usage().record(phrase % 7 + 1, int(quint64(phrase) * 7919 % Phrases));
        }
        usageBytes = double(mallinfo2().uordblks - before);
        // The first search of a run builds the reading table: first_search_driver times that one.
        line->setText(u"z"_s);
        runToTheEnd();
        line->clear();
        runToTheEnd();
    }

    /** Lets the event loop run the search's steps to its end; returns the longest step in ns. */
    qint64 runToTheEnd() const
    {
        qint64 longest = 0;
        while (!search->isFinished()) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed());
        }
        QCoreApplication::processEvents();
        return longest;
    }

    std::array<std::unique_ptr<PhraseListModel>, 7> lists;
    std::unique_ptr<PhrasePicker> picker;
    double usageBytes = 0;
    QLineEdit *line = nullptr;
    PhraseSearch *search = nullptr;
};

std::map<Encoding, std::unique_ptr<Setting>> settings;

Setting &settingFor(Encoding encoding)
{
    std::unique_ptr<Setting> &setting = settings[encoding];
    if (!setting)
        setting = std::make_unique<Setting>(encoding);
    return *setting;
}

// One keystroke: the query so far in the line, its search done, then the next character typed.
void keystroke(benchmark::State &state, Encoding encoding, const QString &query, int length)
{
    Setting &setting = settingFor(encoding);
    double stepped = 0, shown = 0, longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setting.line->setText(query.left(length - 1));
        setting.runToTheEnd();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        setting.line->insert(query.mid(length - 1, 1));
        stepped += double(clock.nsecsElapsed());
        setting.picker->repaint(); // the first results drawn
        shown += double(clock.nsecsElapsed());
        longest = std::max(longest, double(setting.runToTheEnd()));
    }
    const double iterations = double(state.iterations());
    state.counters["first_step_ms"] = stepped / iterations / 1e6;
    state.counters["shown_ms"] = shown / iterations / 1e6;
    state.counters["longest_step_ms"] = longest / 1e6;
    state.counters["results"] = double(setting.search->count());
}

// The heap the results of a one-letter query hold, the picker's list and its view included.
void resultsMemory(benchmark::State &state, Encoding encoding, const QString &query)
{
    Setting &setting = settingFor(encoding);
    double perPhrase = 0, results = 0;
    for (auto _ : state) {
        setting.line->clear();
        setting.runToTheEnd();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        setting.line->setText(query);
        setting.runToTheEnd();
        setting.picker->repaint();
        const size_t after = mallinfo2().uordblks;
        results = double(setting.search->count());
        perPhrase = (double(after) - double(before)) / (7.0 * Phrases);
    }
    state.counters["bytes_per_phrase"] = perPhrase;
    state.counters["bytes_per_result"] = perPhrase * 7.0 * Phrases / std::max(results, 1.0);
    state.counters["results"] = results;
    state.counters["usage_bytes_per_phrase"] = setting.usageBytes / (7.0 * Phrases);
    state.counters["used_phrases"] = double(setting.search->usage().size());
}

// The empty picker: the most used phrases of the history, found where they are in the lists.
void mostUsed(benchmark::State &state, Encoding encoding)
{
    Setting &setting = settingFor(encoding);
    for (auto _ : state) {
        setting.search->listMostUsed();
        setting.picker->repaint();
    }
    state.counters["results"] = double(setting.search->rankedCount());
}

void registerAll()
{
    const std::pair<const char *, QString> queries[] {
        {"latin", u"zhon"_s}, {"chinese", u"您好请"_s}, {"spaced", u"ni h"_s}, {"mixed", u"您hao"_s}};
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Gb18030}) {
        const std::string encodingName = PhraseGenerator::nameOf(encoding).toStdString();
        for (const auto &[kind, query] : queries) {
            for (int length = 1; length <= query.size(); ++length) {
                const std::string name
                    = "keystroke/" + encodingName + '/' + kind + '/' + query.left(length).toStdString();
                benchmark::RegisterBenchmark(name.c_str(),
                    [encoding, query = query, length](
                        benchmark::State &state) { keystroke(state, encoding, query, length); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(5);
            }
        }
        const std::string mostUsedName = "most_used/" + encodingName;
        benchmark::RegisterBenchmark(mostUsedName.c_str(),
            [encoding](benchmark::State &state) { mostUsed(state, encoding); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
        for (const QString &letter : {u"n"_s, u"z"_s}) {
            const std::string name = "memory/" + encodingName + '/' + letter.toStdString();
            benchmark::RegisterBenchmark(name.c_str(),
                [encoding, letter](benchmark::State &state) { resultsMemory(state, encoding, letter); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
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
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    settings.clear();
    benchmark::Shutdown();
    return 0;
}
