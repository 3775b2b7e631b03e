#include "PhraseListView.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

PhraseListView::PhraseListView(QWidget *parent)
    : QTableView(parent)
{
    QFont listFont(u"宋体"_s);
    listFont.setPixelSize(16);
    setFont(listFont);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    // Every row has the same height, so a list of any length scrolls without measuring its rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height());
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    setBackgroundColor(palette().color(QPalette::Active, QPalette::Base));
}

void PhraseListView::setBackgroundColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, color);
    // An item view paints with the inactive colours while it lacks the focus.
    colors.setColor(QPalette::Inactive, QPalette::Highlight, color);
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, colors.color(QPalette::Active, QPalette::Text));
    setPalette(colors);
}
