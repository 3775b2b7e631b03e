// The first search of a run of the program: the seven lists of a folder read into their models, then
// one query, which builds the folding table on the way and pages in the parts of the compiled
// reading table the phrases' characters touch. Prints, in milliseconds: the first step (the first
// results shown, ranked among those found so far), the whole search, then the number of results
// ranked and found.
#include "PhraseFile.h"
#include "PhraseListModel.h"
#include "PhraseSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <array>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: first_search_driver FOLDER QUERY\n");
        return 2;
    }
    std::array<std::unique_ptr<PhraseListModel>, PhraseSearch::CategoryCount> models;
    std::array<const PhraseListModel *, PhraseSearch::CategoryCount> lists;
    for (int n = 1; n <= PhraseSearch::CategoryCount; ++n) {
        models[n - 1] = std::make_unique<PhraseListModel>();
        models[n - 1]->load(
            PhraseFile::read(QDir(args.at(1)).filePath(u"data/lv_%1.txt"_s.arg(n))).value_or(QByteArray()));
        lists[n - 1] = models[n - 1].get();
        // The window shows the first phrases at start-up, which loads each list's decoder: so here.
        if (models[n - 1]->rowCount() > 0)
            models[n - 1]->text(0);
    }
    PhraseSearch search(lists);
    // A history of 5,000 phrases chosen, as search_benchmarks has.
    for (int phrase = 0; phrase < 5000; ++phrase) {
        const int n = phrase % PhraseSearch::CategoryCount;
        if (models[n]->rowCount() > 0)
            search.usage().record(n + 1, int(quint64(phrase) * 7919 % quint64(models[n]->rowCount())));
    }
    QElapsedTimer clock;
    clock.start();
    search.setQuery(args.at(2));
    const double firstStep = double(clock.nsecsElapsed()) / 1e6;
    search.finish();
    const double whole = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %lld %lld\n", firstStep, whole, static_cast<long long>(search.rankedCount()),
        static_cast<long long>(search.count()));
    return 0;
}
