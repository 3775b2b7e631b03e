#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class PhraseListModel;
class PhraseListView;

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

private:
    QString ListFilePath(int n) const;
    PhraseListView *ListViewOf(int n) const;
    PhraseListModel *ModelOf(int n) const;
    void LoadList(int n);
    void LoadAllLists();

    std::unique_ptr<Ui::TLorvoForm> ui;
    QString AppPath;
};
