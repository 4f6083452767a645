/*
 * Shows the settings of jde.ini and of the local web server's logging as a tree of properties and
 * writes edited values back. Build turns the configuration into nodes, each value node carrying
 * the file and section it belongs to. WriteChanged later walks the same tree and needs nothing
 * else to know where a value goes, so the configuration object is used only during construction.
 * Text is Windows-1252 in the files and QString in the grid, converted by Text on the way in and
 * FileText on the way out.
 */
#include "dialogs/JdeSettingsDialog.h"

#include "base/Notifier.h"
#include "config/JdeConfig.h"
#include "config/ProfileFile.h"
#include "models/Cp1252Text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sondar::gui {

namespace {

constexpr const char* kComponentDescription =
    "Any of: ALL| LIB| NET| KERNEL| JDBC| RUNTIME| SAW| JAS| JASBASE| XML| OWHTML| OWPORTAL| "
    "REDIRECTOR| INTEROP| SERVICES| THREADPOOL| TE| BPM| AUTOPILOT| SUPPORTASSISTANT| MAF| "
    "PERFMON| JDBJ| METADATA| PSFT| BASE| APPLOGIC| BIZLOGIC| CODEGEN| E1MENU| EVENTPROCESSOR| "
    "JAVATOKEN| OET| PIMSYNC| PPM| TEXTSEARCH| WEBGUI";

QString Text(const std::string& cp1252) {
    return FromCp1252(cp1252);
}

// What goes into the file: Windows-1252, and one line whatever was pasted.
std::string FileText(const QString& value) {
    // Line breaks would split a value over several lines of the file, so each becomes a space: a
    // pasted "a", carriage return, line feed, "b" is written as "a", two spaces, "b". The
    // replacements keep the length, so the bytes can be changed in place.
    std::string bytes = ToCp1252(value);
    for (char& c : bytes)
        if (c == '\0')
            c = '?';
        else if (c == '\r' || c == '\n')
            c = ' ';
    return bytes;
}

// An empty result means jde.ini was read, and the constructor then hides the label. A missing file
// is told apart from an unreadable one because Apply can create it.
QString ReadProblemText(const config::JdeConfig& config) {
    if (config.m_jdeIniError.empty()) return {};
    const QString path = QString::fromStdString(config.JdeIniPath());
    if (config.m_jdeIniMissing)
        return QStringLiteral(
                   "%1 does not exist: the values shown are defaults, and Apply "
                   "creates the file.")
            .arg(path);
    return QStringLiteral("jde.ini could not be read (%1): the values shown are defaults.")
        .arg(QString::fromStdString(config.m_jdeIniError));
}

}  // namespace

// Build comes last because it needs m_grid. The notifier is kept by reference and has to outlive
// the dialog.
CJdeSettingsDialog::CJdeSettingsDialog(const config::JdeConfig& config, INotifier& notifier,
                                       QWidget* parent)
    : QDialog(parent), m_notifier(notifier) {
    setWindowTitle(QStringLiteral("JDE Settings"));
    setProperty("dialogId", 346);
    m_grid = new CPropertyGrid;
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ok"));
    apply->setObjectName(QStringLiteral("apply"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setProperty("controlId", 1);
    apply->setProperty("controlId", 357);
    cancel->setProperty("controlId", 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CJdeSettingsDialog::OnOk);
    // Apply ignores the result, since the dialog stays open either way and failures have already
    // been reported.
    connect(apply, &QPushButton::clicked, this, [this] { WriteChanged(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A jde.ini that could not be read is told here, at once, not only when
    // a write is refused: the grid shows defaults then.
    m_readProblem = new QLabel(ReadProblemText(config), this);
    m_readProblem->setObjectName(QStringLiteral("readProblem"));
    m_readProblem->setWordWrap(true);
    m_readProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readProblem->setVisible(!m_readProblem->text().isEmpty());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_readProblem);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    resize(520, 560);
    Build(config);
}

// Top-level nodes stand for a source, the nodes below them for sections and the leaves for keys.
// WriteTree relies on each node added here being a CJDEPropSetting.
void CJdeSettingsDialog::Build(const config::JdeConfig& config) {
    const std::string& ini = config.JdeIniPath();
    CGridProperty* jdeIni = m_grid->Add(new CJDEPropSetting(QStringLiteral("JDE.INI")));
    // A section node's name is more than a label: add passes it on as the section its keys are
    // written to, so it has to match the name in the file exactly.
    auto section = [&](const char* name) {
        return m_grid->Add(new CJDEPropSetting(QString::fromLatin1(name)), jdeIni);
    };
    // Options are the values offered in the grid, and onlyChoices is set just for keys whose
    // description is a closed "One of" list. Both default to free text.
    auto add = [&](CGridProperty* group, const char* key, const QString& value,
                   const char* description, const QStringList& options = {},
                   bool onlyChoices = false) {
        m_grid->Add(
            new CJDEPropSetting(QString::fromLatin1(key), value, QString::fromLatin1(description),
                                ini, group->Name(), options, onlyChoices),
            group);
    };
    CGridProperty* debug = section("DEBUG");
    add(debug, "Output", Text(config.m_debugOutput), "One of: FILE, NONE",
        {QStringLiteral("FILE"), QStringLiteral("NONE")}, true);
    add(debug, "Level", Text(config.m_debugLevel),
        "Any of: BSFN, EVENTS, SF_CONTROL, SF_GRID, SF_PARENT_CHILD, SF_GENERAL, SF_MESSAGING, "
        "SF_WORKFLOW, SF_WORKFLOW_ADMIN, SF_MEDIA_OBJ");
    add(debug, "DebugFile", Text(config.m_debugFile), "Location of debug file");
    add(debug, "JobFile", Text(config.m_jobFile), "Location of log file");
    add(section("SECURITY"), "SecurityServer", Text(config.m_securityServer),
        "Hostname of the security server");
    add(section("JDEMAIL"), "Rule1", Text(config.m_mailRule), "SMTP Mail Server");
    CGridProperty* net = section("JDENET");
    // Numbers are shown as text like the other values, and WriteTree later writes that text as it
    // stands.
    add(net, "serviceNameConnect", QString::number(config.m_connectPort), "JDENET connect to port");
    add(net, "serviceNameListen", QString::number(config.m_listenPort), "JDENET listener port");
    CGridProperty* ube = section("UBE");
    add(ube, "UBEDebugLevel", QString::number(config.m_ubeDebugLevel), "One of: 0,1,2,3,4,5,6",
        {"0", "1", "2", "3", "4", "5", "6"}, true);
    add(ube, "UBESaveLogFile", QString::number(config.m_ubeSaveLogFile), "One of: 0,1", {"0", "1"},
        true);

    // Each log section becomes a group of its own, and its keys are written to the file that
    // section came from rather than to jde.ini.
    CGridProperty* localWeb = m_grid->Add(new CJDEPropSetting(QStringLiteral("LOCALWEB")));
    CGridProperty* logging = m_grid->Add(new CJDEPropSetting(QStringLiteral("Logging")), localWeb);
    for (const config::CJASLogProperties& log : config.m_logProperties) {
        CGridProperty* group = m_grid->Add(new CJDEPropSetting(Text(log.m_section)), logging);
        const std::string& file = log.m_path;
        // Captures the group and the path of this round of the loop by reference, so it may only
        // be used inside it. Unlike add it leaves onlyChoices false even where options are
        // offered.
        auto logProperty = [&](const char* key, const std::string& value, const char* description,
                               const QStringList& options = {}) {
            m_grid->Add(new CJDEPropSetting(QString::fromLatin1(key), Text(value),
                                            QString::fromLatin1(description), file, group->Name(),
                                            options, false),
                        group);
        };
        logProperty("FILE", log.m_file, "FILENAME Template");
        logProperty("LEVEL", log.m_level, "One Of: SEVERE, WARN, APP, DEBUG",
                    {"SEVERE", "WARN", "APP", "DEBUG"});
        logProperty("FORMAT", log.m_format, "One Of: APPS, TOOLS, TOOLS_THREAD",
                    {"APPS", "TOOLS", "TOOLS_THREAD"});
        logProperty("MAXFILESIZE", log.m_maxFileSize, "Maximum size of log file");
        logProperty("MAXBACKUPINDEX", log.m_maxBackupIndex, "Maximum number of archived log files");
        logProperty("APPEND", log.m_append, "Append to existing log file");
        logProperty("COMPONENT", log.m_component, kComponentDescription);
    }
}

// Walks down one level per name, for example "JDE.INI", "DEBUG", "Output", and takes the first
// child whose first column matches exactly. The whole path is needed because keys such as "LEVEL"
// occur in several groups. A name not found gives null, and so does an empty path.
CJDEPropSetting* CJdeSettingsDialog::Find(const QStringList& path) const {
    QTreeWidgetItem* item = nullptr;
    for (const QString& name : path) {
        QTreeWidgetItem* next = nullptr;
        const int count = item ? item->childCount() : m_grid->Tree()->topLevelItemCount();
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : m_grid->Tree()->topLevelItem(i);
            if (child->text(0) == name) next = child;
        }
        if (next == nullptr) return nullptr;
        item = next;
    }
    return dynamic_cast<CJDEPropSetting*>(item);
}

// Visits each top-level group and answers true only if no write failed. The groups themselves are
// not written, just what lies below them.
bool CJdeSettingsDialog::WriteChanged() {
    bool ok = true;
    for (int i = 0; i < m_grid->GroupCount(); ++i)
        ok = WriteTree(*m_grid->Group(i)) && ok;
    return ok;
}

// Children first, each one's own children before it, as the grid lists them.
bool CJdeSettingsDialog::WriteTree(CGridProperty& group) {
    // The recursive call stands before "&& ok" so that it still runs after an earlier failure; the
    // other way round, one refused value would keep the rest from being saved.
    bool ok = true;
    for (int i = 0; i < group.childCount(); ++i) {
        // The unchecked cast holds because Build puts no other kind of item into the tree.
        auto* child = static_cast<CJDEPropSetting*>(group.child(i));
        ok = WriteTree(*child) && ok;
        // Unmodified values are left out of the file, so a default that was merely shown is not
        // written into it.
        if (!child->IsModified()) continue;
        std::string error;
        if (!config::ProfileFile::WriteString(child->m_file, FileText(child->m_section),
                                              FileText(child->Name()), FileText(child->Value()),
                                              error)) {
            // One message per failed value, naming its section and key, for example "[DEBUG]
            // Output was not saved."
            m_notifier.Notify(error, "[" + FileText(child->m_section) + "] " +
                                         FileText(child->Name()) + " was not saved.");
            ok = false;
        }
    }
    return ok;
}

void CJdeSettingsDialog::OnOk() {
    // A value that could not be saved keeps the dialog open, so no edit is lost.
    if (WriteChanged()) accept();
}

}  // namespace sondar::gui
