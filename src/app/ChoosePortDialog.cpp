/*
 * Runs the "Choose Port" dialog: a table of the serial devices the lister reports, two radio
 * buttons for program port 1 or 2, and a line saying what the chosen port opens now. Refresh
 * reloads m_entries and rebuilds the table rows in the same order, so a row index is an index into
 * m_entries. Choosing a port calls ShowCurrent, which selects that port's device row. Every change
 * of selection calls UpdateOk, which enables OK only while a listed row is selected. Selection
 * turns the row and the radio button into the result that ShowChoosePort returns.
 */
#include "app/ChoosePortDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel {

namespace {

constexpr const char* Caption = "Choose Port";
constexpr const char* MayOpenText = "read and write";
constexpr const char* MayNotOpenText = "not allowed";
// Must list exactly ColumnCount headings, one for each cell that Refresh builds per row.
const QStringList Headings{"Port", "Device", "Description", "Maker", "Serial number", "Access"};
// Index of "Device" in Headings; only that column carries the aliases tooltip.
constexpr int DeviceColumn = 1;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A device matches by its own path or by any of its aliases, so a port configured with an alias
// still finds its row.
bool Names(const SerialDeviceEntry& entry, const std::string& name) {
    return entry.path == name ||
           std::find(entry.aliases.begin(), entry.aliases.end(), name) != entry.aliases.end();
}

} // namespace

// With no source, port 2 gives "the system's usual name for port 2"; with a source, the text names
// that file's [Ports] section.
std::string DeviceNameOrigin(const PortDevice& device, int portNumber) {
    if (!device.source.empty())
        return "[Ports] of " + device.source;
    return "the system's usual name for port " + std::to_string(portNumber);
}

ChoosePortDialog::ChoosePortDialog(SerialDeviceLister lister, CurrentDevice current, int portInUse,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_lister(std::move(lister)), m_current(std::move(current)) {
    setObjectName(QStringLiteral("frmChoosePort"));
    setWindowTitle(QString::fromLatin1(Caption));

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Serial devices on this computer now:"), this);
    layout->addWidget(intro);

    // Starts with no rows; Refresh sets the row count from the lister.
    m_lstDevices = new QTableWidget(0, ColumnCount, this);
    m_lstDevices->setObjectName(QStringLiteral("lstDevices"));
    m_lstDevices->setHorizontalHeaderLabels(Headings);
    // Whole rows, one at a time, with no editing, so any selected item's row identifies the chosen
    // device.
    m_lstDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstDevices->verticalHeader()->hide();
    m_lstDevices->horizontalHeader()->setStretchLastSection(true);
    m_lstDevices->setMinimumSize(640, 180);
    layout->addWidget(m_lstDevices);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Use it as:"), this));
    m_optPort1 = new QRadioButton(QStringLiteral("Port &1"), this);
    m_optPort1->setObjectName(QStringLiteral("optPort1"));
    m_optPort2 = new QRadioButton(QStringLiteral("Port &2"), this);
    m_optPort2->setObjectName(QStringLiteral("optPort2"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_optPort1);
    group->addButton(m_optPort2);
    portRow->addWidget(m_optPort1);
    portRow->addWidget(m_optPort2);
    portRow->addStretch();
    auto* cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    portRow->addWidget(cmdRefresh);
    layout->addLayout(portRow);

    m_lblCurrent = new QLabel(this);
    m_lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    m_lblCurrent->setWordWrap(true);
    layout->addWidget(m_lblCurrent);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_cmdOK = buttons->button(QDialogButtonBox::Ok);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdRefresh, &QPushButton::clicked, this, &ChoosePortDialog::Refresh);
    connect(m_lstDevices, &QTableWidget::itemSelectionChanged, this, &ChoosePortDialog::UpdateOk);
    // A double-click accepts only when it has left a row selected that maps to a device.
    connect(m_lstDevices, &QTableWidget::cellDoubleClicked, this, [this] {
        if (Selection())
            accept();
    });
    // Choosing the other program port shows (and selects) what that port opens today.
    connect(m_optPort1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowCurrent();
    });
    connect(m_optPort2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowCurrent();
    });

    (portInUse == 2 ? m_optPort2 : m_optPort1)->setChecked(true);
    // The port radio button was checked above, which already ran ShowCurrent on an empty table;
    // this fills the table, and ShowCurrent then selects the current device's row.
    Refresh();
    ShowCurrent();
}

// Any state in which port 2 is not checked counts as port 1.
int ChoosePortDialog::SelectedPort() const {
    return m_optPort2->isChecked() ? 2 : 1;
}

// Remembers the selected device before the table is rebuilt, so the same device can be selected
// again.
void ChoosePortDialog::Refresh() {
    const std::optional<Choice> before = Selection();
    const PortDevice port1 = m_current(1);
    const PortDevice port2 = m_current(2);
    // The lister is given both ports' current paths; with no lister the table stays empty.
    m_entries = m_lister ? m_lister({port1.path, port2.path}) : std::vector<SerialDeviceEntry>{};

    // Clears the selection before the rows are replaced, so no old selection points into the new
    // list.
    m_lstDevices->clearSelection();
    m_lstDevices->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < m_lstDevices->rowCount(); ++row) {
        const SerialDeviceEntry& entry = m_entries[static_cast<std::size_t>(row)];
        QStringList ports;
        // A device that both ports open shows "1, 2".
        if (Names(entry, port1.path))
            ports << QStringLiteral("1");
        if (Names(entry, port2.path))
            ports << QStringLiteral("2");
        const QString cells[ColumnCount] = {
            ports.join(QStringLiteral(", ")),
            Text(entry.path),
            Text(entry.description),
            Text(entry.manufacturer),
            Text(entry.serialNumber),
            QString::fromLatin1(entry.mayOpen ? MayOpenText : MayNotOpenText)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The tooltip listing the aliases appears only when a device has more than one alias.
            if (column == DeviceColumn && entry.aliases.size() > 1) {
                QStringList names;
                for (const std::string& alias : entry.aliases)
                    names << Text(alias);
                item->setToolTip(names.join(u'\n'));
            }
            m_lstDevices->setItem(row, column, item);
        }
    }
    m_lstDevices->resizeColumnsToContents();
    // Reselects by name; if the device has gone, nothing is selected and OK stays disabled.
    if (before)
        SelectDevice(before->device);
    UpdateOk();
}

// Selects the first row whose path or alias matches.
bool ChoosePortDialog::SelectDevice(const std::string& name) {
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (Names(m_entries[row], name)) {
            m_lstDevices->selectRow(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

void ChoosePortDialog::ShowCurrent() {
    const int port = SelectedPort();
    const PortDevice device = m_current(port);
    // The row of what the port opens now is selected; when that is not there, the user's row stays.
    const bool listed = SelectDevice(device.path);
    // For example: "Port 1 opens /dev/ttyS0 now (the system's usual name for port 1)." It ends
    // with "; it is not there." when no row matches.
    m_lblCurrent->setText(Text("Port " + std::to_string(port) + " opens " + device.path + " now (" +
                               DeviceNameOrigin(device, port) + ")" + (listed ? "." : "; it is not there.")));
    UpdateOk();
}

// Uses the first selected item's row, and checks it against m_entries in case the table and the
// list disagree.
std::optional<ChoosePortDialog::Choice> ChoosePortDialog::Selection() const {
    const QList<QTableWidgetItem*> selected = m_lstDevices->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const auto row = static_cast<std::size_t>(selected.front()->row());
    if (row >= m_entries.size())
        return std::nullopt;
    // The port comes from the radio button as it is when this is called, not from when the row was
    // picked.
    return Choice{SelectedPort(), m_entries[row].path};
}

void ChoosePortDialog::UpdateOk() {
    m_cmdOK->setEnabled(Selection().has_value());
}

// Reads the selection after exec returns, while the dialog still exists.
std::optional<ChoosePortDialog::Choice> ShowChoosePort(SerialDeviceLister lister,
                                                       ChoosePortDialog::CurrentDevice current, int portInUse,
                                                       QWidget* parent) {
    ChoosePortDialog dialog(std::move(lister), std::move(current), portInUse, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Selection();
}

} // namespace quorvel
