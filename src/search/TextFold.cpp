#include "TextFold.h"

#include <array>
#include <memory>

namespace TextFold {

namespace {

using Table = std::array<char16_t, 0x10000>;

std::unique_ptr<const Table> makeTable()
{
    auto table = std::make_unique<Table>();
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        char32_t folded = unit;
        if (QChar::isSurrogate(unit)) {
            (*table)[unit] = char16_t(unit);
            continue;
        }
        if (unit == 0x3000 || (unit >= 0xFF00 && unit <= 0xFFEF)) {
            const QString compatible = QString(QChar(unit)).normalized(QString::NormalizationForm_KC);
            if (compatible.size() == 1)
                folded = compatible.front().unicode();
        }
        folded = QChar::toCaseFolded(folded);
        (*table)[unit] = folded < 0x10000 ? char16_t(folded) : char16_t(unit);
    }
    return table;
}

const Table &table()
{
    // Built on the first search and kept: 128 KiB, one lookup per character after that.
    static const std::unique_ptr<const Table> folds = makeTable();
    return *folds;
}

} // namespace

char16_t fold(char16_t unit)
{
    return table()[unit];
}

void foldInPlace(QChar *begin, QChar *end)
{
    const Table &folds = table();
    for (QChar *unit = begin; unit != end; ++unit)
        *unit = QChar(folds[unit->unicode()]);
}

QString folded(QStringView text)
{
    QString result = text.toString();
    foldInPlace(result.data(), result.data() + result.size());
    return result;
}

} // namespace TextFold
