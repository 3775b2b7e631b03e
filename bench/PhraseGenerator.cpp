#include "PhraseGenerator.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace PhraseGenerator {

namespace {

// Among the most frequent characters of everyday written Chinese.
const QString Characters = u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工"
                           u"也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物"
                           u"现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全"
                           u"表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无"
                           u"系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基"
                           u"资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取"
                           u"据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权"
                           u"收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离"
                           u"华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低"
                           u"持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历"
                           u"市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却"
                           u"专状育厂京识适属圆包火住调满县局照参红细引听该铁价严您好谢请问稍等马上为帮忙客气再见"_s;
const QString Punctuation = u"，。！？、；：“”（）…"_s;

QString phrase(std::mt19937 &random)
{
    std::uniform_int_distribution<int> length(10, 60);
    std::uniform_int_distribution<int> character(0, int(Characters.size()) - 1);
    std::uniform_int_distribution<int> mark(0, int(Punctuation.size()) - 1);
    std::uniform_int_distribution<int> oneIn(0, 7);
    QString text;
    const int size = length(random);
    for (int i = 0; i < size; ++i)
        text += oneIn(random) == 0 ? Punctuation.at(mark(random)) : Characters.at(character(random));
    return text;
}

} // namespace

QByteArray fileBytes(int count, Encoding encoding, unsigned seed)
{
    std::mt19937 random(seed);
    QString text;
    text.reserve(qsizetype(count) * 37);
    for (int i = 0; i < count; ++i)
        text += phrase(random) + u"\r\n"_s;
    QStringEncoder encoder(encoding == Encoding::Utf8 ? "UTF-8" : "GB18030");
    if (!encoder.isValid())
        throw std::runtime_error("no GB18030 encoder");
    return encoder.encode(text);
}

qint64 writeFolder(const QString &folder, int count, Encoding encoding)
{
    const QDir data(QDir(folder).filePath(u"data"_s));
    if (!data.mkpath(u"."_s))
        throw std::runtime_error("cannot create the data folder");
    qint64 total = 0;
    for (int n = 1; n <= 7; ++n) {
        const QByteArray bytes = fileBytes(count, encoding, unsigned(n));
        QFile file(data.filePath(u"lv_%1.txt"_s.arg(n)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write a phrase file");
        total += bytes.size();
    }
    return total;
}

QString nameOf(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? u"utf8"_s : u"gb18030"_s;
}

bool encodingNamed(const QString &name, Encoding *encoding)
{
    for (const Encoding candidate : {Encoding::Utf8, Encoding::Gb18030}) {
        if (name == nameOf(candidate)) {
            *encoding = candidate;
            return true;
        }
    }
    return false;
}

} // namespace PhraseGenerator
