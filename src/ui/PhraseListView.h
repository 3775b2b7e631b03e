#pragma once

#include <QTableView>

/**
 * A category's list in report style: one column that spans the width, whole rows selected,
 * phrases edited in place by a click on the selected row or F2.
 */
class PhraseListView : public QTableView
{
    Q_OBJECT

public:
    explicit PhraseListView(QWidget *parent = nullptr);

    /** Colours the list behind its phrases; a selection shows only while the list has the focus. */
    void setBackgroundColor(const QColor &color);
};
