#pragma once

#include <QStringList>

class QAbstractItemView;

/** The phrases a category's list shows, in list order. */
QStringList listTexts(const QAbstractItemView *list);
