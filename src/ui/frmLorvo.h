#pragma once

#include "PhraseHistory.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class CategoryFile;
class FileWatcher;
class PhraseCommand;
class GlobalKeyController;
class PhraseListModel;
class PhraseListView;
class PhrasePicker;
class QItemSelection;
class UserState;

namespace Ui {
class TLorvoForm;
}

/** The main window: the About page, the seven category lists, the Settings page and the command row. */
class TLorvoForm : public QWidget
{
    Q_OBJECT

public:
    /** Builds the window and loads the phrase files found under `dataFolder`; throws LorvoError. */
    explicit TLorvoForm(const QString &dataFolder, QWidget *parent = nullptr);
    ~TLorvoForm() override;

    static constexpr int CategoryCount = 7;

    /** The picker over the seven lists (Ctrl+F); choosing in it shows the phrase in its list. */
    PhrasePicker *picker() const { return m_picker.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString ListFilePath(int n) const;
    PhraseListView *ListViewOf(int n) const;
    PhraseListModel *ModelOf(int n) const;
    int CategoryOf(const PhraseListView *list) const;
    void LoadAllLists();
    void SaveList(int n);
    /** The file of category n changed on disk: its list is read again if another program changed it. */
    void ReloadList(int n);
    /** The selected rows of a list and their phrases, to select them again where they stay after a reading. */
    struct Selection
    {
        QList<int> rows;
        QList<QByteArray> phrases;
        QByteArray fileBuffer; // which phrases not changed since loading are slices of
    };
    Selection SelectionOf(int n) const;
    /** Category n was read anew from its file: its changes can no longer be undone. */
    void ListReadAgain(int n, const Selection &before);

    void UndoChange();
    void RedoChange();
    /** Shows the page of a change just undone or redone, selects what it brought back or moved, and saves. */
    void ShowChange(const PhraseCommand *change);

    /** The category of the active page, or 0 on the About and Settings pages. */
    int ActiveCategory() const;
    /** The first selected row in list order, or -1. */
    static int SelectedRow(const PhraseListView *list);
    void SelectOnly(int n, int row);
    void ShowNotice(const QString &request);
    /** The keyboard is in the edit box or an in-place editor, whose keys are their own. */
    static bool IsTypingInLineEdit();

    /** Binds the keys: undo and redo, the buttons (shown in their tooltips), the pages, the picker. */
    void BindKeys();
    void ShowPage(int n);
    /** Shows a phrase as a click on it would: its page, selected, in view, copied. */
    void ShowPhrase(int n, int row);

    void ListSelectionChanged(PhraseListView *Sender, const QItemSelection &selected,
                              const QItemSelection &deselected);
    void SelectListView(PhraseListView *Sender, int Item, bool Selected);
    void EditedListView(PhraseListView *Sender, int Item, const QString &S);

    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton6Click();
    void SpeedButton7Click();

    QString SettingsPath() const;
    void ReadSettings();
    void WriteSettings();

    void CheckBox1Click();
    void Panel4Click();
    void Panel5Click();
    void UpDown1Click();
    void SpeedButton5Click();
    void ApplyBackColor();
    void ApplyFontColor();
    void ApplyFontSize();
    /** Runs the colour dialog on the colour last confirmed in it; an invalid colour when cancelled. */
    QColor RunColorDialog();

    void CopyLine(int n);
    void AddLine(int n);
    void InsertLine(int n);
    void DeleteLines(int n);
    void MoveLineUp(int n);
    void MoveLineDown(int n);

    std::unique_ptr<Ui::TLorvoForm> ui;
    // The user's own state for this phrase folder (how often each phrase is chosen): outlives the picker.
    std::unique_ptr<UserState> m_state;
    std::unique_ptr<PhrasePicker> m_picker;
    std::array<std::unique_ptr<CategoryFile>, CategoryCount> m_files;
    FileWatcher *m_watcher;
    PhraseHistory m_history;
    std::array<bool, CategoryCount> m_reloadAfterEdit {};
    bool m_restoringSelection = false;
    bool StayOnTop = false;
    int FontSize = 0;
    QString AppPath;
    // The background colour as read or chosen, written back as it came: the swatch shows only its RGB part.
    int m_backColorValue;
    QColor m_confirmedColor {Qt::black};
    GlobalKeyController *m_globalKey;
};
