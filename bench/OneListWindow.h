#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

class PhraseListView;
class TLorvoForm;

/** The real main window, shown offscreen, on a folder whose first category's file holds the given bytes. */
class OneListWindow
{
public:
    explicit OneListWindow(const QByteArray &firstList);
    ~OneListWindow();

    TLorvoForm *form() const { return m_form.get(); }
    PhraseListView *list() const { return m_list; }
    /** Clicks the row as the mouse does, and handles what the click queued. */
    void click(int row) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TLorvoForm> m_form;
    PhraseListView *m_list = nullptr;
};
