#include "editors/RamEditor.h"

#include "editors/EditorControls.h"
#include "editors/EditorGrid.h"
#include "editors/GridAddress.h"
#include "editors/HexByteText.h"
#include "editors/MemoryImage.h"
#include "editors/RamTransfer.h"
#include "link/Delay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <optional>

namespace quorvel {
namespace {

namespace Cell = RamGridAddress;

constexpr int RamBytes = RamCommand::RamBytes;
constexpr int RowBytes = 16;
constexpr float SettleSeconds = 0.07f;
constexpr char RamMemory[] = "RAM";
constexpr char WritingRam[] = "Writing RAM";
constexpr char TransferToRam[] = "Transfer Flash Page 0 to RAM";
constexpr char TransferToFlash[] = "Transfer RAM to Flash Page 0";

const QColor ReadingColor(0xFF, 0x00, 0x00);

} // namespace

struct RamEditor::Impl {
    Impl(QObject* editor, EditorServices s, QWidget* panel, const Twips& t)
        : owner(editor), services(std::move(s)), twips(t), grid(panel, "gg", t, 3, 17, 1, 1),
          image(Cell::First, Cell::Last) {
        image.SetOnChange([this](int address) {
            grid.SetText(Cell::Row(address), Cell::Column(address), image.Text(address));
        });
        grid.Widget()->move(twips.Point(120, 480));
        cmdReadRam =
            MakeButton(panel, "cmdReadRam", "Read RAM, Display on Grid", twips, {240, 3120, 2895, 495});
        cmdWriteAllRam =
            MakeButton(panel, "cmdWriteAllRam", "Write Grid to RAM", twips, {240, 3840, 2895, 495});
        cmdRam2Flash =
            MakeButton(panel, "cmdRam2Flash", "Transfer RAM to Flash Page 0", twips, {4680, 3120, 2895, 495});
        cmdFlash2Ram =
            MakeButton(panel, "cmdFlash2Ram", "Transfer Flash Page 0 to RAM", twips, {4680, 3840, 2895, 495});
        cmdWriteAllRam->setEnabled(false);
        cmdRam2Flash->setEnabled(false);
        txtRamWrite = MakeInPlaceEditor(panel, "txtRamWrite");
        txtProgRamSign =
            MakeProgrammingSign(panel, "txtProgRamSign", "Programming RAM", twips, {360, 4560, 2535, 495});
        titleAndHint[0] = MakeTitleLabel(panel, "Label12", "Page 0, 32 bytes of flash shadowed RAM", twips,
                                         {3720, 120, 3735, 255});
        titleAndHint[1] =
            MakeHintLabel(panel, "Label13", "Click in a single grid cell to edit. Press enter to update RAM",
                          twips, {1320, 2280, 4695, 375});

        grid.SetOnClick([this] { OnGgClick(); });
        QObject::connect(cmdReadRam, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::ReadRam, Untouched); });
        QObject::connect(cmdWriteAllRam, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::CmdWriteAllRamClick, Paused); });
        QObject::connect(cmdFlash2Ram, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::CmdFlash2RamClick, Untouched); });
        QObject::connect(cmdRam2Flash, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::CmdRam2FlashClick, Untouched); });
        QObject::connect(txtRamWrite, &QLineEdit::returnPressed, owner, [this] {
            if (editCell)
                Command(&Impl::TxtRamWriteEnter, Paused);
        });
    }

    void InitRamGrid();
    void ReadRam();
    void OnGgClick();
    void GgClick();
    void TxtRamWriteEnter();
    void CmdWriteAllRamClick();
    void CmdFlash2RamClick();
    void CmdRam2FlashClick();

    // Every handler that talks to the chip is a command of the chip's owner. The single-byte write
    // and "Write Grid to RAM" have polling paused around them; reading the RAM switches "Scan" and
    // the timer its own way, and the transfers leave polling alone.
    static constexpr ChipOwner::Polling Paused = ChipOwner::Polling::Paused;
    static constexpr ChipOwner::Polling Untouched = ChipOwner::Polling::Untouched;
    void Command(void (Impl::*handler)(), ChipOwner::Polling polling) {
        services.chipOwner.RunCommand([this, handler] { (this->*handler)(); }, polling);
    }
    PollingControl& Polling() { return services.polling; }
    Communication& Link() { return services.link; }
    void Wait(float seconds) { Delay(services.runtime, seconds); }
    void Warn(const std::string& text) {
        WarnIfAny(services.dialogs, text, services.applicationTitle, services.chipOwner.LinkDown());
    }
    void CloseEditor();
    void ShowReadBack(const WriteOutcome& outcome);

    QObject* owner; // the context of the controls' connections: they end with the editor
    EditorServices services;
    Twips twips;
    EditorGrid grid;
    // The bytes the data cells of `gg` show.
    MemoryImage image;
    QPushButton* cmdReadRam = nullptr;
    QPushButton* cmdWriteAllRam = nullptr;
    QPushButton* cmdRam2Flash = nullptr;
    QPushButton* cmdFlash2Ram = nullptr;
    QLineEdit* txtRamWrite = nullptr;
    QLineEdit* txtProgRamSign = nullptr;
    std::array<QLabel*, 2> titleAndHint{}; // Label1(2) and Label1(3)
    // The data cell the byte editor was opened over (see the flash editor).
    std::optional<std::pair<int, int>> editCell;
};

void RamEditor::Impl::InitRamGrid() {
    grid.SetSizeTwips(9975, 1680);
    grid.SetRowHeightTwips(0, 370);
    for (int column = Cell::FirstDataColumn; column < grid.Columns(); ++column) {
        grid.SetColumnWidthTwips(column, 550);
        grid.SetText(0, column, HexByte(column - Cell::FirstDataColumn).substr(1));
        grid.SetCentred(0, column);
    }
    grid.SetColumnWidthTwips(0, 990);
    for (int row = 1; row <= 2; ++row) {
        grid.SetRowHeightTwips(row, 600);
        grid.SetCentred(row, 0);
        for (int column = Cell::FirstDataColumn; column < grid.Columns(); ++column)
            grid.SetCentred(row, column);
    }
    grid.SetText(1, 0, "0");
    grid.SetText(2, 0, "1");
    grid.SetPicture(0, 0, MsnLsnPicture(twips));
}

void RamEditor::Impl::CloseEditor() {
    txtRamWrite->hide();
    editCell.reset();
}

// Reading takes the chip to itself by unticking "Scan" (the register reads stop) and then leaves
// the polling timer running even when Scan was off, so a register write the user queued meanwhile
// still goes out on the next tick.
void RamEditor::Impl::ReadRam() {
    std::vector<int> failed;
    cmdReadRam->setEnabled(false);
    const bool scanWasTicked = Polling().ScanChecked();
    Polling().SetScanChecked(false);
    services.chipOwner.PausePolling();
    Wait(SettleSeconds);
    {
        BusyPointer busy;
        CloseEditor();
        const QColor foreColor = grid.CellForeColor(grid.Row(), grid.Column());
        for (int row = 1; row <= 2; ++row) {
            grid.SetCellStyle(row, 0, true, ReadingColor);
            const MemoryBytes bytes = ReadMemory(Link(), Cell::Of(row, Cell::FirstDataColumn), RowBytes);
            const std::vector<int> rowFailed = bytes.FailedAddresses();
            failed.insert(failed.end(), rowFailed.begin(), rowFailed.end());
            HiddenWhileFilling hidden(grid);
            image.SetRead(bytes);
            grid.SetCellStyle(row, 0, false, foreColor);
            grid.SetCurrent(0, 0);
        }
    }
    services.chipOwner.PollingTimer().SetEnabled(true);
    Wait(SettleSeconds);
    if (scanWasTicked)
        Polling().SetScanChecked(true);
    cmdWriteAllRam->setEnabled(true);
    cmdReadRam->setEnabled(true);
    cmdRam2Flash->setEnabled(true);
    Warn(ReadFailureMessage(failed, RamMemory));
}

// The cells of every byte read back show what the chip holds.
void RamEditor::Impl::ShowReadBack(const WriteOutcome& outcome) {
    for (const MemoryBytes& bytes : outcome.readBack) {
        HiddenWhileFilling hidden(grid);
        image.SetRead(bytes);
    }
}

// The editor opens without touching the chip, but not while a command holds it; put off behind a
// polling tick, it opens over the cell that was clicked, whatever presses come meanwhile.
void RamEditor::Impl::OnGgClick() {
    const int row = grid.Row();
    const int column = grid.Column();
    services.chipOwner.RunCommand(
        [this, row, column] {
            grid.SetCurrent(row, column);
            GgClick();
        },
        Untouched);
}

void RamEditor::Impl::GgClick() {
    // After a read or a write the fixed corner cell is current, and a press below the last row
    // does not move it: with no byte under the current cell, no editor opens.
    if (!grid.IsDataCell(grid.Row(), grid.Column()))
        return;
    editCell = std::make_pair(grid.Row(), grid.Column());
    OpenEditorOverCell(txtRamWrite, grid, grid.Row(), grid.Column(), twips);
}

void RamEditor::Impl::TxtRamWriteEnter() {
    if (!editCell)
        return;
    const auto [row, column] = *editCell;
    const std::string entry = txtRamWrite->text().toStdString();
    Wait(SettleSeconds);
    const std::int16_t value = ValidateHexByte(entry);
    if (value == InvalidHexByte) {
        services.dialogs.MessageBox(NotAValidHexByteMessage(entry), services.applicationTitle);
        txtRamWrite->setFocus();
        return;
    }
    // The cell shows what the chip holds now, which tells whether the write took.
    const WriteOutcome outcome = WriteRamByte(Link(), Cell::Of(row, column), value);
    CloseEditor();
    ShowReadBack(outcome);
    grid.SetCurrent(0, 0);
    Wait(SettleSeconds);
    Warn(WriteOutcomeMessage(outcome, WritingRam));
}

void RamEditor::Impl::CmdWriteAllRamClick() {
    // All 32 cells are checked before the first write, so a cell that holds no byte (only an
    // image file can put one there) leaves the RAM untouched rather than half written.
    std::array<int, RamBytes> values{};
    for (int address = Cell::First; address <= Cell::Last; ++address) {
        const std::int16_t value = image.Byte(address);
        if (value == InvalidHexByte) {
            services.dialogs.MessageBox(CellNotAByteMessage(address, image.Text(address)),
                                        services.applicationTitle);
            return;
        }
        values[static_cast<std::size_t>(address)] = value;
    }

    WriteOutcome outcome;
    cmdWriteAllRam->setEnabled(false);
    cmdReadRam->setEnabled(false);
    Wait(SettleSeconds);
    {
        BusyPointer busy;
        txtProgRamSign->move(txtProgRamSign->x(),
                             grid.CellRect(grid.Row(), grid.Column()).top() + twips.ToPixels(2000));
        txtProgRamSign->show();
        txtProgRamSign->raise();
        outcome = WriteRamBlock(Link(), values, [this](int address) {
            grid.SetCurrent(Cell::Row(address), Cell::Column(address));
        });
        ShowReadBack(outcome);
        txtProgRamSign->hide();
        cmdReadRam->setEnabled(true);
        cmdWriteAllRam->setEnabled(true);
    }
    Wait(SettleSeconds);
    Warn(WriteOutcomeMessage(outcome, WritingRam));
}

void RamEditor::Impl::CmdFlash2RamClick() {
    const WriteOutcome outcome = CopyFlashPage0ToRam(Link());
    if (outcome.Ok())
        ReadRam();
    Warn(WriteOutcomeMessage(outcome, TransferToRam));
}

void RamEditor::Impl::CmdRam2FlashClick() {
    Warn(WriteOutcomeMessage(CopyRamToFlashPage0(Link()), TransferToFlash));
}

RamEditor::RamEditor(EditorServices services, QWidget* picRam, const Twips& twips)
    : m_impl(std::make_unique<Impl>(this, std::move(services), picRam, twips)) {
    picRam->setAutoFillBackground(true);
    QPalette palette = picRam->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picRam->setPalette(palette);
}

RamEditor::~RamEditor() = default;

void RamEditor::InitRamGrid() {
    m_impl->InitRamGrid();
}

void RamEditor::ReadRam() {
    m_impl->Command(&Impl::ReadRam, Impl::Untouched);
}

void RamEditor::EnableAfterImageOpened() {
    m_impl->cmdWriteAllRam->setEnabled(true);
    m_impl->cmdRam2Flash->setEnabled(true);
}

std::string RamEditor::CellText(int row, int column) const {
    return m_impl->grid.Text(row, column);
}

void RamEditor::SetCellText(int row, int column, const std::string& text) {
    if (m_impl->grid.IsDataCell(row, column))
        m_impl->image.SetText(Cell::Of(row, column), text);
    else
        m_impl->grid.SetText(row, column, text);
}

MemoryImage& RamEditor::Image() {
    return m_impl->image;
}

const MemoryImage& RamEditor::Image() const {
    return m_impl->image;
}

} // namespace quorvel
