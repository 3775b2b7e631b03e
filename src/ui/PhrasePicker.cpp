#include "PhrasePicker.h"

#include "PickerResultDelegate.h"
#include "PickerSearchLine.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

PhrasePicker::PhrasePicker(
    const std::array<const PhraseListModel *, 7> &lists, const QStringList &captions, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_search(new PhraseSearch(lists, this))
    , m_results(m_search, lists, captions)
    , m_line(new PickerSearchLine(this))
    , m_list(new QListView(this))
    , m_nothingFound(new QLabel(u"没有找到"_s, this))
{
    setWindowTitle(u"查找短语"_s);
    m_search->setObjectName(u"search"_s);
    resize(560, 360);

    m_line->setObjectName(u"searchLine"_s);
    m_line->setPlaceholderText(u"输入文字或拼音，如 nh 或 nihao"_s);
    m_line->setClearButtonEnabled(true);

    m_list->setObjectName(u"results"_s);
    m_list->setModel(&m_results);
    m_list->setItemDelegate(new PickerResultDelegate(m_search, m_list));
    // The focus stays in the search line: the results move with the keys it passes on.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    // Hundreds of thousands of results are laid out a batch at a time, between keystrokes.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(10000);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_nothingFound->setObjectName(u"nothingFound"_s);
    m_nothingFound->setAlignment(Qt::AlignCenter);
    m_nothingFound->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_line);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_nothingFound, 1);

    connect(m_line, &QLineEdit::textChanged, m_search, &PhraseSearch::setQuery);
    connect(m_line, &PickerSearchLine::chooseRequested, this,
        [this](Qt::KeyboardModifiers modifiers) { choose(m_list->currentIndex(), modifiers); });
    connect(m_line, &PickerSearchLine::dismissRequested, this, [this] {
        if (closeQuietly()) {
            giveBackFocus();
            Q_EMIT dismissed(false);
        }
    });
    connect(m_line, &PickerSearchLine::moveRequested, this,
        [this](QKeyEvent *event) { QCoreApplication::sendEvent(m_list, event); });
    connect(m_list, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { choose(index, QGuiApplication::keyboardModifiers()); });
    connect(m_search, &PhraseSearch::restarted, this, &PhrasePicker::showResults);
    connect(m_search, &PhraseSearch::found, this, &PhrasePicker::showResults);
    connect(m_search, &PhraseSearch::finished, this, &PhrasePicker::showResults);
}

PhrasePicker::~PhrasePicker() = default;

void PhrasePicker::openOver(QWidget *window)
{
    const QRect over = window->frameGeometry();
    QRect place(QPoint(), size());
    place.moveCenter(over.center());
    place.moveTop(over.top() + 40);
    open(place, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), window->windowHandle());
    m_over = window;
}

void PhrasePicker::openCentredOn(QScreen *screen)
{
    QRect place(QPoint(), size());
    place.moveCenter(screen->availableGeometry().center());
    open(place, true, nullptr);
}

void PhrasePicker::open(const QRect &place, bool aboveEveryWindow, QWindow *transientParent)
{
    closeQuietly();
    m_over = nullptr;
    // Above a window that stays on top the picker must stay on top as well, or open behind it.
    setWindowFlag(Qt::WindowStaysOnTopHint, aboveEveryWindow);
    move(place.topLeft());
    winId();
    windowHandle()->setTransientParent(transientParent);
    m_line->clear();
    m_open = true;
    show();
    raise();
    activateWindow();
    m_line->setFocus(Qt::ActiveWindowFocusReason);
}

void PhrasePicker::choose(const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    if (!index.isValid())
        return;
    const PhraseSearch::Hit hit = m_results.hit(index);
    closeQuietly();
    giveBackFocus();
    Q_EMIT chosen(hit.category, hit.row, modifiers);
}

void PhrasePicker::dismiss(bool focusWentElsewhere)
{
    if (closeQuietly())
        Q_EMIT dismissed(focusWentElsewhere);
}

void PhrasePicker::giveBackFocus()
{
    if (m_over)
        m_over->activateWindow();
}

bool PhrasePicker::closeQuietly()
{
    const bool wasOpen = m_open;
    m_open = false;
    hide();
    // Keeps no results while closed: the lists may change before the next search.
    m_line->clear();
    return wasOpen;
}

void PhrasePicker::showResults()
{
    const bool nothing = m_search->isFinished() && m_search->count() == 0 && !m_search->query().isEmpty();
    m_nothingFound->setVisible(nothing);
    m_list->setVisible(!nothing);
    if (!m_list->currentIndex().isValid() && m_results.rowCount() > 0)
        m_list->setCurrentIndex(m_results.index(0));
}

void PhrasePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_open && !isActiveWindow())
        dismiss(true);
}

void PhrasePicker::closeEvent(QCloseEvent *event)
{
    event->accept();
    dismiss(false);
}
