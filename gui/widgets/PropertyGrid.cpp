#include "widgets/PropertyGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sondar::gui {

namespace {

// The grid's list, telling the delegate which property an index is.
class CGridTree final : public QTreeWidget {
public:
    const CGridProperty* PropertyAt(const QModelIndex& index) const {
        return dynamic_cast<const CGridProperty*>(itemFromIndex(index));
    }
};

// Values edit in a line, or in a drop-down when the property offers choices;
// names and groups do not edit.
class CValueDelegate final : public QStyledItemDelegate {
public:
    explicit CValueDelegate(CGridTree& tree) : QStyledItemDelegate(&tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const CGridProperty* property = m_tree.PropertyAt(index);
        if (property == nullptr || property->IsGroup() || index.column() != 1) return nullptr;
        if (property->Options().isEmpty()) return new QLineEdit(parent);
        auto* combo = new QComboBox(parent);
        combo->addItems(property->Options());
        combo->setEditable(!property->OnlyChoices());
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->isEditable())
                combo->setCurrentText(value);
            else
                combo->setCurrentIndex(combo->findText(value));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(value);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        QString value;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A choice list where nothing is chosen keeps the value it had.
            if (!combo->isEditable() && combo->currentIndex() < 0) return;
            value = combo->currentText();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            value = line->text();
        }
        model->setData(index, value, Qt::EditRole);
    }

private:
    CGridTree& m_tree;
};

}  // namespace

CGridProperty::CGridProperty(const QString& name) : m_group(true) {
    setText(0, name);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

CGridProperty::CGridProperty(const QString& name, const QString& value, const QString& description,
                             const QStringList& options, bool onlyChoices)
    : m_original(value),
      m_description(description),
      m_options(options),
      m_onlyChoices(onlyChoices) {
    setText(0, name);
    setText(1, value);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

QVariant CGridProperty::data(int column, int role) const {
    if (role == Qt::FontRole && (m_group || (column == 1 && IsModified()))) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // Group rows stand out over the full width, as section headings.
    if (role == Qt::BackgroundRole && m_group)
        return QApplication::palette().brush(QPalette::Button);
    return QTreeWidgetItem::data(column, role);
}

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent) {
    auto* tree = new CGridTree;
    m_tree = tree;
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_tree->setItemDelegate(new CValueDelegate(*tree));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 200);

    auto* descriptionArea = new QWidget;
    auto* descriptionLayout = new QVBoxLayout(descriptionArea);
    descriptionLayout->setContentsMargins(4, 4, 4, 4);
    m_name = new QLabel;
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_description = new QLabel;
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    descriptionLayout->addWidget(m_name);
    descriptionLayout->addWidget(m_description, 1);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_tree);
    splitter->addWidget(descriptionArea);
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(0, false);
    splitter->setSizes({300, 70});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowDescription(item); });
}

CGridProperty* CPropertyGrid::Add(CGridProperty* property, CGridProperty* parent) {
    if (parent != nullptr)
        parent->addChild(property);
    else
        m_tree->addTopLevelItem(property);
    if (property->IsGroup()) {
        property->setFirstColumnSpanned(true);
        property->setExpanded(true);
    }
    return property;
}

int CPropertyGrid::GroupCount() const {
    return m_tree->topLevelItemCount();
}

CGridProperty* CPropertyGrid::Group(int index) const {
    return static_cast<CGridProperty*>(m_tree->topLevelItem(index));
}

QString CPropertyGrid::DescriptionText() const {
    return m_description->text();
}

void CPropertyGrid::ShowDescription(QTreeWidgetItem* item) {
    const auto* property = dynamic_cast<const CGridProperty*>(item);
    m_name->setText(property != nullptr ? property->Name() : QString());
    m_description->setText(property != nullptr ? property->Description() : QString());
}

}  // namespace sondar::gui
