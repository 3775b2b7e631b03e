#include "frmLorvo.h"

#include "PhraseFile.h"
#include "PhraseListModel.h"
#include "Publisher.h"
#include "ui_frmLorvo.h"

#include <QDir>
#include <QScreen>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

static void initResources()
{
    // The window's icon is compiled into a static library, which registers nothing by itself.
    Q_INIT_RESOURCE(lorvo);
}

TLorvoForm::TLorvoForm(const QString &executableDir, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TLorvoForm>())
{
    initResources();
    ui->setupUi(this);
    setWindowTitle(windowTitle().arg(Publisher::hostName()));
    ui->Edit1->setText(ui->Edit1->text().arg(Publisher::hostName()));
    ui->SpeedButton5->setText(ui->SpeedButton5->text().arg(Publisher::hostName()));
    ui->Memo1->setPlainText(ui->Memo1->toPlainText().arg(Publisher::webAddress()));
    for (int n = 1; n <= CategoryCount; ++n)
        ListViewOf(n)->setModel(new PhraseListModel(this));
    move(screen()->availableGeometry().center() - rect().center());

    AppPath = QDir::toNativeSeparators(executableDir);
    if (!AppPath.endsWith(QDir::separator()))
        AppPath += QDir::separator();

    LoadAllLists();
}

TLorvoForm::~TLorvoForm() = default;

QString TLorvoForm::ListFilePath(int n) const
{
    return AppPath + QDir::toNativeSeparators(u"data/lv_%1.txt"_s.arg(n));
}

PhraseListView *TLorvoForm::ListViewOf(int n) const
{
    const std::array<PhraseListView *, CategoryCount> lists {ui->ListView1, ui->ListView2, ui->ListView3,
                                                             ui->ListView4, ui->ListView5, ui->ListView6,
                                                             ui->ListView7};
    return lists.at(n - 1);
}

PhraseListModel *TLorvoForm::ModelOf(int n) const
{
    return static_cast<PhraseListModel *>(ListViewOf(n)->model());
}

void TLorvoForm::LoadList(int n)
{
    if (std::optional<QByteArray> bytes = PhraseFile::read(ListFilePath(n)))
        ModelOf(n)->load(std::move(*bytes));
}

void TLorvoForm::LoadAllLists()
{
    for (int n = 1; n <= CategoryCount; ++n)
        LoadList(n);
}
