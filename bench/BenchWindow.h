#pragma once

#include "PhraseGenerator.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <memory>

class PhraseListModel;
class PhraseListView;
class QLineEdit;
class QToolButton;
class TLorvoForm;

/**
 * The real main window, shown offscreen on a temporary folder whose seven phrase files hold the same
 * number of generated phrases, with the first category's page in front and its middle rows in sight.
 * Driven the way a user does.
 */
class BenchWindow
{
public:
    BenchWindow(int phrases, PhraseGenerator::Encoding encoding);
    ~BenchWindow();

    TLorvoForm *form() const { return m_form.get(); }
    PhraseListView *list() const;
    PhraseListModel *model() const;
    QLineEdit *edit() const;
    /** Clicks SpeedButton`number` of the button row. */
    void click(int number) const;
    void selectRows(const QList<int> &rows) const;
    /** Ctrl+Z: undoes the last change. */
    void undo() const;

    /** The first category's file as generated, and what loading it again puts back. */
    const QByteArray &generatedBytes() const { return m_generatedBytes; }
    void reloadGenerated() const;
    QString folder() const { return m_dir.path(); }

    /** Handles what a change queued: the repaint it asked for, above all. */
    static void settle();

private:
    QTemporaryDir m_dir;
    QByteArray m_generatedBytes;
    std::unique_ptr<TLorvoForm> m_form;
    // Found once: searching the window's children by name at every click took longer than some commands.
    PhraseListView *m_list = nullptr;
    QLineEdit *m_edit = nullptr;
    QList<QToolButton *> m_buttons;
};
