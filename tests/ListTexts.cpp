#include "ListTexts.h"

#include "PhraseListModel.h"

#include <QAbstractItemView>

QStringList listTexts(const QAbstractItemView *list)
{
    const auto *model = static_cast<const PhraseListModel *>(list->model());
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->text(row);
    return texts;
}
