// What placeholders cost when a phrase is chosen: a click on a phrase in the real window, offscreen,
// until it is on the clipboard, for a phrase with placeholders against one without; and the
// expansion alone, for a phrase of chat length and one of 10 MB.
#include "LorvoApplication.h"
#include "OneListWindow.h"
#include "PhraseTemplate.h"

#include <QClipboard>
#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Plain = u"您好，您的订单将于三天内发出，请注意查收，有问题随时联系我们。"_s;
const QString WithPlaceholders = u"您好，您的订单将于{日期+3:M月d日}（{星期+3}）发出{换行}单号是{剪贴板}，{时间}前下单当天处理。"_s;

OneListWindow &window()
{
    static OneListWindow instance(u"short\r\n%1\r\n%2\r\n"_s.arg(Plain, WithPlaceholders).toUtf8());
    return instance;
}

void choose(benchmark::State &state, int row)
{
    OneListWindow &w = window();
    QGuiApplication::clipboard()->setText(u"SF1234567890"_s);
    for (auto _ : state) {
        state.PauseTiming();
        w.click(0);
        state.ResumeTiming();
        w.click(row);
    }
}

void expand(benchmark::State &state, const QString &phrase)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        const PhraseTemplate parsed(phrase);
        benchmark::DoNotOptimize(parsed.expand({now, u"SF1234567890"_s, {}}));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    LorvoApplication app(argc, argv);
    QString long10MB;
    while (long10MB.size() < (5 << 20))
        long10MB += Plain;
    long10MB += WithPlaceholders;
    benchmark::RegisterBenchmark("placeholders/choose_plain", choose, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("placeholders/choose_with_placeholders", choose, 2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("placeholders/expand_plain", expand, Plain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("placeholders/expand_with_placeholders", expand, WithPlaceholders)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("placeholders/expand_10MB", expand, long10MB)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
