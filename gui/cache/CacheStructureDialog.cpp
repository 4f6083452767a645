#include "cache/CacheStructureDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "base/Notifier.h"
#include "cache/CdsFile.h"
#include "cache/MemberListModel.h"

namespace sondar::gui {
namespace {

constexpr int kMaxArrayLength = 99999999;

QString ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    const std::unique_ptr<QFileDialog> dialog = CCacheStructureDialog::MakeFileDialog(parent, mode);
    return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
               ? dialog->selectedFiles().first()
               : QString();
}

}  // namespace

std::unique_ptr<QFileDialog> CCacheStructureDialog::MakeFileDialog(QWidget* parent,
                                                                   QFileDialog::AcceptMode mode) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setNameFilter(QString::fromLatin1(kFilter));
    dialog->setDefaultSuffix(QStringLiteral("cds"));
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog->setFileMode(QFileDialog::ExistingFile);
        // The name field starts as a pattern, so only .cds files are listed.
        dialog->selectFile(QStringLiteral("*.cds"));
    } else {
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(QStringLiteral("Cache"));
    }
    return dialog;
}

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

const QStringList& CCacheStructureDialog::TypeTexts() {
    static const QStringList texts = [] {
        QStringList t = {"int",  "unsigned int", "long",         "unsigned long", "bool",
                         "char", "JCHAR",        "MATH_NUMERIC", "JDEDATE"};
        std::sort(t.begin(), t.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return t;
    }();
    return texts;
}

CCacheStructureDialog::CCacheStructureDialog(INotifier& notifier, const QString& cacheName,
                                             const QString& instanceName, const CCacheDS& structure,
                                             QWidget* parent)
    : QDialog(parent), m_notifier(notifier), m_copy(structure) {
    setWindowTitle(QStringLiteral("Define Cache Structure"));
    setProperty("dialogId", 329);
    m_openPath = [](QWidget* p) { return ChooseFile(p, QFileDialog::AcceptOpen); };
    m_savePath = [](QWidget* p) { return ChooseFile(p, QFileDialog::AcceptSave); };

    auto* name = Edit("cacheName", this);
    name->setText(cacheName);
    name->setReadOnly(true);
    auto* instance = Edit("instanceName", this);
    instance->setText(instanceName);
    instance->setReadOnly(true);
    auto* load = Button(QStringLiteral("Load"), "load", this);
    auto* save = Button(QStringLiteral("Save"), "save", this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    top->addWidget(name, 0, 1);
    top->addWidget(load, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Instance"), this), 1, 0);
    top->addWidget(instance, 1, 1);
    top->addWidget(save, 1, 2);

    auto* column = new QGroupBox(QStringLiteral("Column"), this);
    m_columnName = Edit("columnName", column);
    m_dataType = new QComboBox(column);
    m_dataType->setObjectName(QStringLiteral("dataType"));
    m_dataType->addItems(TypeTexts());
    m_dataType->setCurrentIndex(-1);
    m_arraySize = Edit("arraySize", column);
    m_arraySize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_arraySize));
    m_arraySize->setText(QStringLiteral("1"));
    auto* add = Button(QStringLiteral("Add"), "add", column);
    auto* columnRow = new QHBoxLayout(column);
    columnRow->addWidget(new QLabel(QStringLiteral("Name"), column));
    columnRow->addWidget(m_columnName, 3);
    columnRow->addWidget(new QLabel(QStringLiteral("Datatype"), column));
    columnRow->addWidget(m_dataType, 2);
    columnRow->addWidget(new QLabel(QStringLiteral("Array"), column));
    columnRow->addWidget(m_arraySize, 1);
    columnRow->addWidget(add);

    auto* text = new QGroupBox(QStringLiteral("Data Structure"), this);
    auto* parse = Button(QStringLiteral("Parse"), "parse", text);
    m_declaration = new QPlainTextEdit(text);
    m_declaration->setObjectName(QStringLiteral("declaration"));
    auto* textBox = new QVBoxLayout(text);
    textBox->addWidget(m_declaration);
    textBox->addWidget(parse, 0, Qt::AlignLeft);

    auto* columns = new QGroupBox(QStringLiteral("Cache Columns"), this);
    m_list = new QTreeView(columns);
    m_list->setObjectName(QStringLiteral("members"));
    m_model = new CMemberListModel(m_list);
    m_list->setModel(m_model);
    CMemberListModel::SetUpView(*m_list);
    auto* remove = Button(QStringLiteral("Remove"), "remove", columns);
    auto* columnsBox = new QVBoxLayout(columns);
    columnsBox->addWidget(m_list);
    columnsBox->addWidget(remove, 0, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(column);
    auto* middle = new QHBoxLayout;
    middle->addWidget(text, 1);
    middle->addWidget(columns, 1);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    resize(720, 480);

    connect(add, &QPushButton::clicked, this, &CCacheStructureDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CCacheStructureDialog::OnRemove);
    connect(parse, &QPushButton::clicked, this, &CCacheStructureDialog::OnParse);
    connect(load, &QPushButton::clicked, this, &CCacheStructureDialog::OnLoad);
    connect(save, &QPushButton::clicked, this, &CCacheStructureDialog::OnSave);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Refill();
}

CCacheStructureDialog::~CCacheStructureDialog() = default;

bool CCacheStructureDialog::Define(QWidget* parent, INotifier& notifier, const QString& cacheName,
                                   const QString& instanceName, CCacheDS& structure) {
    CCacheStructureDialog dialog(notifier, cacheName, instanceName, structure, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    structure = dialog.Structure();
    return true;
}

void CCacheStructureDialog::SetPathChoosers(PathChooser open, PathChooser save) {
    m_openPath = std::move(open);
    m_savePath = std::move(save);
}

void CCacheStructureDialog::OnAdd() {
    bool isNumber = false;
    const int length = m_arraySize->text().toInt(&isNumber);
    if (!isNumber || length < 1 || length > kMaxArrayLength) {
        Tell(QStringLiteral("Array size must be a whole number from 1 to %1").arg(kMaxArrayLength));
        return;
    }
    const QString name = m_columnName->text();
    if (name.isEmpty()) {
        Tell(QStringLiteral("Column name is required"));
        return;
    }
    QString type = m_dataType->currentText();
    if (m_dataType->currentIndex() < 0 || type.isEmpty()) {
        Tell(QStringLiteral("Data Type is required"));
        return;
    }
    QString modifier;
    if (type.startsWith(QStringLiteral("unsigned "))) {
        modifier = QStringLiteral("unsigned");
        type = type.mid(modifier.size() + 1);
    }
    std::optional<CMember> member = CreateMember(type.toStdU16String(), modifier.toStdU16String());
    if (!member) {
        Tell(QStringLiteral("Failed to create member"));
        return;
    }
    member->m_arrayLength = length;
    member->SetName(name.toStdU16String());
    m_copy.Append(std::move(*member));
    Refill();
}

void CCacheStructureDialog::OnRemove() {
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    m_copy.RemoveAt(std::size_t(selected.first().row()));
    Refill();
}

void CCacheStructureDialog::OnParse() {
    m_copy.ParseStructure(m_declaration->toPlainText().toStdU16String());
    Refill();
    Tell(QStringLiteral(" size: %1").arg(m_copy.RecordSize()));
}

void CCacheStructureDialog::OnLoad() {
    const QString path = m_openPath ? m_openPath(this) : QString();
    if (path.isEmpty()) return;
    std::string error;
    // A file that does not read leaves the members as they were.
    if (!LoadCdsFile(QFile::encodeName(path).toStdString(), m_copy, error)) {
        Tell(QString::fromStdString(error));
        return;
    }
    Refill();
}

void CCacheStructureDialog::OnSave() {
    const QString path = m_savePath ? m_savePath(this) : QString();
    if (path.isEmpty()) return;
    std::string error;
    if (!SaveCdsFile(QFile::encodeName(path).toStdString(), m_copy, error))
        Tell(QString::fromStdString(error));
}

void CCacheStructureDialog::Refill() {
    m_model->Fill(m_copy);
}

void CCacheStructureDialog::Tell(const QString& text) {
    m_notifier.Notify(text.toStdString(), {});
}

}  // namespace sondar::gui
