#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class GlobalKeyController;
class PhraseListModel;
class PhraseListView;
class PhrasePicker;
class QItemSelection;

namespace Ui {
class TLorvoForm;
}

/** The main window: the About page, the seven category lists, the Settings page and the command row. */
class TLorvoForm : public QWidget
{
    Q_OBJECT

public:
    /** Builds the window and loads the phrase files found under `executableDir`; throws LorvoError. */
    explicit TLorvoForm(const QString &executableDir, QWidget *parent = nullptr);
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
    void LoadList(int n);
    void LoadAllLists();
    void SaveList(int n);

    /** The category of the active page, or 0 on the About and Settings pages. */
    int ActiveCategory() const;
    /** The first selected row in list order, or -1. */
    static int SelectedRow(const PhraseListView *list);
    void SelectOnly(int n, int row);
    void ShowNotice(const QString &request);

    /** The command keys of the buttons, the pages and the picker, shown in the buttons' tooltips. */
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
    std::unique_ptr<PhrasePicker> m_picker;
    bool StayOnTop = false;
    int FontSize = 0;
    QString AppPath;
    // The background colour as read or chosen, written back as it came: the swatch shows only its RGB part.
    int m_backColorValue;
    QColor m_confirmedColor {Qt::black};
    GlobalKeyController *m_globalKey;
};
