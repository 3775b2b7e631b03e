#include "PhraseListModel.h"
#include "PhraseSearch.h"
#include "PinyinTable.h"
#include "SearchQuery.h"
#include "TestFiles.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

using Rows = QList<int>;
using Hits = QList<PhraseSearch::Hit>;
using Ranges = QList<PhraseMatcher::Range>;

Q_DECLARE_METATYPE(PhraseSearch::Hit)

/** The search index over the seven lists, without a window: what matches, in which order, and when. */
class TestPhraseSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void matches_data();
    void matches();
    void readings_data();
    void readings();
    void terms_data();
    void terms();
    void narrows_data();
    void narrows();
    void resultsInCategoryThenListOrder();
    void narrowingFindsWhatAFreshSearchFinds_data();
    void narrowingFindsWhatAFreshSearchFinds();
    void runsInStepsOnTheEventLoop();
    void aChangedListStartsTheSearchAgain_data();
    void aChangedListStartsTheSearchAgain();
    void emptyQueryFindsNothing();
    void matchedRanges_data();
    void matchedRanges();

private:
    PhraseListModel *list(int n) { return m_lists[n - 1].get(); }
    std::unique_ptr<PhraseSearch> makeSearch();
    static Hits allHits(PhraseSearch &search);

    std::array<std::unique_ptr<PhraseListModel>, 7> m_lists;
};

namespace {

QByteArray utf8File(const QStringList &phrases)
{
    return phrases.join(u"\r\n"_s).toUtf8() + "\r\n";
}

QByteArray gb18030File(const QStringList &phrases)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(phrases.join(u"\r\n"_s) + u"\r\n"_s);
}

QByteArray utf16File(const QStringList &phrases, bool littleEndian)
{
    return TestFiles::utf16(QString(QChar(0xFEFF)) + phrases.join(u"\r\n"_s) + u"\r\n"_s, littleEndian);
}

// Chinese phrases of everyday length, many of them alike, for searches that take more than one step.
QByteArray manyPhrases(int count)
{
    const QString characters = u"您好你们谢请问稍等马上为帮忙客气再见中国人大小"_s;
    QStringList phrases;
    quint32 state = 1;
    for (int i = 0; i < count; ++i) {
        QString phrase;
        for (int length = 0; length < 12; ++length) {
            state = state * 1103515245 + 12345;
            phrase += characters.at((state >> 16) % characters.size());
        }
        phrases.append(phrase);
    }
    return utf8File(phrases);
}

} // namespace

void TestPhraseSearch::init()
{
    for (auto &model : m_lists)
        model = std::make_unique<PhraseListModel>();
}

std::unique_ptr<PhraseSearch> TestPhraseSearch::makeSearch()
{
    std::array<const PhraseListModel *, 7> lists;
    for (int n = 0; n < 7; ++n)
        lists[n] = m_lists[n].get();
    return std::make_unique<PhraseSearch>(lists);
}

Hits TestPhraseSearch::allHits(PhraseSearch &search)
{
    search.finish();
    Hits hits;
    for (qsizetype i = 0; i < search.count(); ++i)
        hits.append(search.at(i));
    return hits;
}

void TestPhraseSearch::matches_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Rows>("rows");

    const QByteArray mixed
        = utf8File({u"Hello World"_s, u"hello"_s, u"ＡＢＣ１２３"_s, u"abc123"_s, u"ｶﾀｶﾅ"_s});
    QTest::newRow("case: lower finds upper") << mixed << u"world"_s << Rows {0};
    QTest::newRow("case: upper finds lower") << mixed << u"HELLO"_s << Rows {0, 1};
    QTest::newRow("width: full-width finds both") << mixed << u"ＡＢＣ１２３"_s << Rows {2, 3};
    QTest::newRow("width: half-width finds both") << mixed << u"abc123"_s << Rows {2, 3};
    QTest::newRow("width: upper-case full-width") << mixed << u"ａＢｃ"_s << Rows {2, 3};
    QTest::newRow("width: half-width katakana") << mixed << u"カタカナ"_s << Rows {4};

    const QByteArray chinese = utf8File({u"您好，很高兴为您服务"_s, u"你好"_s, u"谢谢您"_s, u"你们好"_s,
        u"你，好"_s, u"绿色"_s, u"nihao"_s, u"中国人"_s});
    QTest::newRow("several terms, all must match") << chinese << u"您 谢谢"_s << Rows {2};
    QTest::newRow("several terms, in any order") << chinese << u"服务 您好"_s << Rows {0};
    QTest::newRow("terms apart by an ideographic space") << chinese << u"谢谢　您"_s << Rows {2};
    QTest::newRow("a term that matches nowhere") << chinese << u"你好 再见"_s << Rows {};
    QTest::newRow("Chinese typed as text") << chinese << u"谢谢"_s << Rows {2};
    QTest::newRow("pinyin initials") << chinese << u"nh"_s << Rows {0, 1};
    QTest::newRow("pinyin initials in upper case") << chinese << u"NH"_s << Rows {0, 1};
    QTest::newRow("pinyin initials typed full-width") << chinese << u"ｎｈ"_s << Rows {0, 1};
    QTest::newRow("pinyin syllables") << chinese << u"nihao"_s << Rows {1, 6};
    QTest::newRow("pinyin syllables of another") << chinese << u"ninhao"_s << Rows {0};
    QTest::newRow("pinyin, last syllable cut short") << chinese << u"nih"_s << Rows {1, 6};
    QTest::newRow("pinyin, initials and syllables mixed") << chinese << u"nhao"_s << Rows {0, 1};
    QTest::newRow("pinyin, characters in a row") << chinese << u"zgr"_s << Rows {7};
    QTest::newRow("pinyin, not across another character") << chinese << u"nmh"_s << Rows {3};
    QTest::newRow("pinyin, not across punctuation") << chinese << u"nh"_s << Rows {0, 1};
    QTest::newRow("pinyin, not from inside a syllable") << chinese << u"ihao"_s << Rows {6};
    QTest::newRow("pinyin, zh as an initial") << chinese << u"zhgr"_s << Rows {7};
    QTest::newRow("pinyin, all syllables") << chinese << u"zhongguoren"_s << Rows {7};
    QTest::newRow("pinyin, part of a syllable only at the end") << chinese << u"zhonguo"_s << Rows {};
    QTest::newRow("pinyin, more letters than the syllable") << chinese << u"nii"_s << Rows {};
    QTest::newRow("pinyin, ü typed as v") << chinese << u"lvse"_s << Rows {5};
    QTest::newRow("pinyin, ü typed as u") << chinese << u"luse"_s << Rows {5};
    QTest::newRow("pinyin and Chinese terms together") << chinese << u"xx 您"_s << Rows {2};
    QTest::newRow("letters with a digit are text only") << chinese << u"nh1"_s << Rows {};

    const QStringList encoded {u"您好"_s, u"谢谢"_s, u"Ｑ币"_s};
    QTest::newRow("GB18030 file, pinyin") << gb18030File(encoded) << u"nh"_s << Rows {0};
    QTest::newRow("GB18030 file, text") << gb18030File(encoded) << u"谢"_s << Rows {1};
    QTest::newRow("GB18030 file, width") << gb18030File(encoded) << u"q币"_s << Rows {2};
    QTest::newRow("UTF-16 LE file") << utf16File(encoded, true) << u"xiexie"_s << Rows {1};
    QTest::newRow("UTF-16 BE file") << utf16File(encoded, false) << u"Q"_s << Rows {2};
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + utf8File(encoded) << u"nin"_s << Rows {0};

    QTest::newRow("empty phrases match nothing") << QByteArray("\r\n\r\nabc\r\n") << u"a"_s << Rows {2};
    QTest::newRow("NUL bytes: text after them")
        << QByteArray("ab\0cd\r\n\xE4\xBD\xA0\0\xE5\xA5\xBD\r\n", 17) << u"cd"_s << Rows {0};
    QTest::newRow("NUL bytes: text across them") << QByteArray("ab\0cd\r\n", 7) << u"bc"_s << Rows {};
    QTest::newRow("NUL bytes: pinyin broken by them")
        << QByteArray("ab\0cd\r\n\xE4\xBD\xA0\0\xE5\xA5\xBD\r\n", 17) << u"nh"_s << Rows {};
    QTest::newRow("NUL bytes: pinyin beside them")
        << QByteArray("ab\0cd\r\n\xE4\xBD\xA0\0\xE5\xA5\xBD\r\n", 17) << u"hao"_s << Rows {1};
    QTest::newRow("invalid bytes in a GB18030 file")
        << QByteArray("\xFF\xC4\xE3\xBA\xC3\r\nab\r\n") << u"nh"_s << Rows {0};

    const QByteArray scripts = utf8File({u"Привет, мир"_s, u"ΣΊΣΥΦΟΣ"_s, u"こんにちは"_s, u"안녕하세요"_s,
        u"日本語"_s, u"😀你好"_s, u"مرحبا"_s});
    QTest::newRow("Cyrillic, case") << scripts << u"ПРИВЕТ"_s << Rows {0};
    QTest::newRow("Greek, final sigma") << scripts << u"σίσυφος"_s << Rows {1};
    QTest::newRow("kana as text") << scripts << u"にち"_s << Rows {2};
    QTest::newRow("kana has no pinyin") << scripts << u"ko"_s << Rows {};
    QTest::newRow("Hangul as text") << scripts << u"녕하"_s << Rows {3};
    QTest::newRow("Japanese kanji by pinyin") << scripts << u"riben"_s << Rows {4};
    QTest::newRow("after a character beyond 16 bits") << scripts << u"nh"_s << Rows {5};
    QTest::newRow("a character beyond 16 bits as text") << scripts << u"😀"_s << Rows {5};
    QTest::newRow("Arabic as text") << scripts << u"رحب"_s << Rows {6};

    QByteArray huge(10 * 1024 * 1024, 'x');
    huge += "\xE4\xBD\xA0\xE5\xA5\xBD\r\nxy\r\n"; // 你好 at the end of a 10 MB phrase
    QTest::newRow("10 MB phrase, pinyin at its end") << huge << u"nh"_s << Rows {0};
    QTest::newRow("10 MB phrase, text at its end") << huge << u"x你"_s << Rows {0};
    QTest::newRow("10 MB phrase, no match") << huge << u"xxxy"_s << Rows {};
}

void TestPhraseSearch::matches()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, query);
    QFETCH(Rows, rows);

    list(3)->load(file);
    auto search = makeSearch();
    search->setQuery(query);
    Hits expected;
    for (int row : rows)
        expected.append({3, row});
    QCOMPARE(allHits(*search), expected);
}

void TestPhraseSearch::readings_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("reading");
    QTest::newRow("你") << u"你"_s << QByteArray("ni");
    QTest::newRow("好") << u"好"_s << QByteArray("hao");
    QTest::newRow("中") << u"中"_s << QByteArray("zhong");
    QTest::newRow("绿, ü as v") << u"绿"_s << QByteArray("lv");
    QTest::newRow("traditional 國") << u"國"_s << QByteArray("guo");
    QTest::newRow("Latin letter") << u"a"_s << QByteArray();
    QTest::newRow("punctuation") << u"，"_s << QByteArray();
    QTest::newRow("kana") << u"の"_s << QByteArray();
}

void TestPhraseSearch::readings()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, reading);
    PinyinTable table;
    const char32_t code = character.toUcs4().front();
    QCOMPARE(table.reading(code).toByteArray(), reading);
    QCOMPARE(table.reading(code).toByteArray(), reading); // remembered
    QCOMPARE(table.size(), 1);
}

void TestPhraseSearch::terms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QList<bool>>("pinyin");
    QTest::newRow("one") << u"NiHao"_s << QStringList {u"nihao"_s} << QList<bool> {true};
    QTest::newRow("blanks of every kind")
        << u"  ni\t好　ｈａｏ "_s << QStringList {u"ni"_s, u"好"_s, u"hao"_s}
        << QList<bool> {true, false, true};
    QTest::newRow("letters and digits") << u"qq1"_s << QStringList {u"qq1"_s} << QList<bool> {false};
    QTest::newRow("only blanks") << u"  　"_s << QStringList() << QList<bool>();
    QTest::newRow("too long for pinyin")
        << QString(64, u'a') << QStringList {QString(64, u'a')} << QList<bool> {false};
}

void TestPhraseSearch::terms()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, terms);
    QFETCH(QList<bool>, pinyin);
    const SearchQuery query(typed);
    QStringList texts;
    QList<bool> kinds;
    for (const SearchQuery::Term &term : query.terms()) {
        texts.append(term.text);
        kinds.append(term.pinyin);
    }
    QCOMPARE(texts, terms);
    QCOMPARE(kinds, pinyin);
}

void TestPhraseSearch::narrows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("a letter more") << u"ni"_s << u"nih"_s << true;
    QTest::newRow("a term more") << u"ni"_s << u"ni h"_s << true;
    QTest::newRow("a character more") << u"谢"_s << u"谢谢"_s << true;
    QTest::newRow("a character before, text only") << u"谢"_s << u"多谢"_s << true;
    QTest::newRow("a letter before: pinyin may differ") << u"hao"_s << u"nhao"_s << false;
    QTest::newRow("a letter less") << u"nih"_s << u"ni"_s << false;
    QTest::newRow("another term") << u"ni"_s << u"hao"_s << false;
    QTest::newRow("terms swapped") << u"ni hao"_s << u"hao ni"_s << true;
}

void TestPhraseSearch::narrows()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, narrows);
    QCOMPARE(SearchQuery(after).narrows(SearchQuery(before)), narrows);
}

void TestPhraseSearch::resultsInCategoryThenListOrder()
{
    list(2)->load(utf8File({u"b 2"_s, u"a 2"_s, u"c"_s}));
    list(5)->load(utf8File({u"z"_s, u"a 5"_s}));
    list(7)->load(utf8File({u"a 7"_s}));
    auto search = makeSearch();
    search->setQuery(u"a"_s);
    QCOMPARE(allHits(*search), (Hits {{2, 1}, {5, 1}, {7, 0}}));
}

void TestPhraseSearch::narrowingFindsWhatAFreshSearchFinds_data()
{
    QTest::addColumn<QStringList>("typed"); // one after another, without waiting for the results
    QTest::newRow("pinyin letter by letter")
        << QStringList {u"n"_s, u"ni"_s, u"nih"_s, u"niha"_s, u"nihao"_s};
    QTest::newRow("initials, then a term") << QStringList {u"x"_s, u"xx"_s, u"xx "_s, u"xx d"_s, u"xx da"_s};
    QTest::newRow("Chinese, then back") << QStringList {u"您"_s, u"您好"_s, u"您"_s, u"您们"_s};
    QTest::newRow("letters typed and taken back") << QStringList {u"z"_s, u"zh"_s, u"z"_s, u"zg"_s, u"zgr"_s};
}

void TestPhraseSearch::narrowingFindsWhatAFreshSearchFinds()
{
    QFETCH(QStringList, typed);
    for (int n = 1; n <= 7; ++n)
        list(n)->load(manyPhrases(n * 4000));
    auto typing = makeSearch();
    for (const QString &query : typed) {
        typing->setQuery(query);
        // Most of the time the last search has not finished yet: only its first step ran.
        auto fresh = makeSearch();
        fresh->setQuery(query);
        const Hits expected = allHits(*fresh);
        QVERIFY(!expected.isEmpty());
        Hits found;
        typing->finish();
        for (qsizetype i = 0; i < typing->count(); ++i)
            found.append(typing->at(i));
        QCOMPARE(found, expected);
    }
}

void TestPhraseSearch::runsInStepsOnTheEventLoop()
{
    for (int n = 1; n <= 7; ++n)
        list(n)->load(manyPhrases(50000));
    auto search = makeSearch();
    QSignalSpy found(search.get(), &PhraseSearch::found);
    QSignalSpy finished(search.get(), &PhraseSearch::finished);
    search->setQuery(u"n"_s);
    // 350,000 phrases take more than one step anywhere this runs.
    QVERIFY(!search->isFinished());
    QVERIFY(search->count() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(search->isFinished(), 60000);
    QCOMPARE(finished.size(), 1);
    QVERIFY(found.size() > 1);
    qsizetype next = 0;
    for (const QList<QVariant> &signal : found) {
        QCOMPARE(signal.at(0).value<qsizetype>(), next);
        next = signal.at(1).value<qsizetype>() + 1;
    }
    QCOMPARE(next, search->count());

    // A new query ends the steps of the last one.
    search->setQuery(u"xyz"_s);
    QTRY_VERIFY_WITH_TIMEOUT(search->isFinished(), 60000);
    QCOMPARE(search->count(), 0);
}

void TestPhraseSearch::aChangedListStartsTheSearchAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Hits>("hits");
    QTest::newRow("edited") << u"edited"_s << Hits {{4, 0}, {4, 2}};
    QTest::newRow("added") << u"added"_s << Hits {{4, 0}, {4, 2}, {4, 3}};
    QTest::newRow("inserted") << u"inserted"_s << Hits {{4, 0}, {4, 3}};
    QTest::newRow("deleted") << u"deleted"_s << Hits {{4, 1}};
    QTest::newRow("moved") << u"moved"_s << Hits {{4, 1}, {4, 2}};
    QTest::newRow("read again") << u"read again"_s << Hits {{4, 0}};
}

void TestPhraseSearch::aChangedListStartsTheSearchAgain()
{
    QFETCH(QString, change);
    QFETCH(Hits, hits);
    list(4)->load(utf8File({u"你好"_s, u"再见"_s, u"您好"_s}));
    auto search = makeSearch();
    search->setQuery(u"nh"_s);
    QCOMPARE(allHits(*search), (Hits {{4, 0}, {4, 2}}));
    QSignalSpy restarted(search.get(), &PhraseSearch::restarted);

    if (change == u"edited"_s)
        list(4)->setData(list(4)->index(1), u"再见"_s);
    else if (change == u"added"_s)
        list(4)->appendText(u"那好"_s);
    else if (change == u"inserted"_s)
        list(4)->insertText(1, u"再见"_s);
    else if (change == u"deleted"_s)
        list(4)->removePhrases({0});
    else if (change == u"moved"_s)
        list(4)->swapPhrases(0, 1);
    else
        list(4)->load(utf8File({u"年会"_s}));

    QVERIFY(restarted.size() >= 1);
    QCOMPARE(allHits(*search), hits);
}

void TestPhraseSearch::emptyQueryFindsNothing()
{
    list(1)->load(utf8File({u"a"_s, QString()}));
    auto search = makeSearch();
    search->setQuery(u"a"_s);
    QCOMPARE(allHits(*search).size(), 1);
    search->setQuery(u"  "_s);
    QVERIFY(search->isFinished());
    QCOMPARE(search->count(), 0);
}

void TestPhraseSearch::matchedRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ranges>("ranges");
    QTest::newRow("text, every occurrence") << u"abcabc"_s << u"BC"_s << Ranges {{1, 2}, {4, 2}};
    QTest::newRow("pinyin") << u"我说你好"_s << u"nh"_s << Ranges {{2, 2}};
    QTest::newRow("two terms, overlapping") << u"您好吗"_s << u"您好 好吗"_s << Ranges {{0, 3}};
    QTest::newRow("full-width text") << u"买ＱＱ币"_s << u"qq"_s << Ranges {{1, 2}};
    QTest::newRow("beyond 16 bits") << u"😀你好"_s << u"nh"_s << Ranges {{2, 2}};
}

void TestPhraseSearch::matchedRanges()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(Ranges, ranges);
    auto search = makeSearch();
    search->setQuery(query);
    QCOMPARE(search->matchedRanges(text), ranges);
}

QTEST_GUILESS_MAIN(TestPhraseSearch)

#include "TestPhraseSearch.moc"
