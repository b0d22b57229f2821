#include "editors/FlashEditor.h"

#include "editors/EditorControls.h"
#include "editors/EditorGrid.h"
#include "editors/FlashProgramming.h"
#include "editors/GridAddress.h"
#include "editors/HexByteText.h"
#include "editors/MemoryImage.h"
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

namespace Cell = FlashGridAddress;

constexpr int PageBytes = FlashCommand::PageBytes;
constexpr int RowBytes = 16;
constexpr float SettleSeconds = 0.07f;

// Presses left of this are on the page-number column; right of the other on the data columns
// (or the right edge of the row labels, whose press picks the row's first data cell).
constexpr int PageColumnEndTwips = 915;
constexpr int DataColumnsStartTwips = 1900;

constexpr char ProgrammingFlash[] = "Programming Flash";
constexpr char FlashProgrammingCommand[] = "Flash programming";
constexpr char FlashMemory[] = "flash";
const QColor ReadingColor(0xFF, 0x00, 0x00);

} // namespace

struct FlashEditor::Impl {
    Impl(QObject* editor, EditorServices s, QWidget* panel, const Twips& t)
        : owner(editor), services(std::move(s)), twips(t), picFlash(panel), ggg(panel, "ggg", t, 5, 19, 1, 3),
          image(Cell::First, Cell::Last) {
        image.SetOnChange([this](int address) {
            ggg.SetText(Cell::Row(address), Cell::Column(address), image.Text(address));
        });
        ggg.Widget()->move(twips.Point(120, 480));
        cmdReadFlash = MakeButton(panel, "cmdReadFlash", "Read Flash", twips, {120, 4560, 975, 495});
        cmdWriteAllFlash =
            MakeButton(panel, "cmdWriteAllFlash", "Write Flash", twips, {1200, 4560, 975, 495});
        cmdWriteAllFlash->setEnabled(false);
        txtFlashWrite = MakeInPlaceEditor(panel, "txtFlashWrite");
        txtProgFlashSign =
            MakeProgrammingSign(panel, "txtProgFlashSign", ProgrammingFlash, twips, {3360, 2400, 3855, 495});
        hints[0] = MakeHintLabel(panel, "Label10", "Click above to read a single page", twips,
                                 {120, 3480, 855, 615});
        hints[1] = MakeHintLabel(panel, "Label11",
                                 "Click in a single grid cell to edit. Press enter to update flash memory",
                                 twips, {2880, 3480, 5415, 615});
        ggg.SetOnMouseDown([this](const EditorGrid::Press& press) { GggMouseDown(press); });
        ggg.SetOnClick([this] { OnGggClick(); });
        QObject::connect(cmdReadFlash, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::CmdReadFlashClick); });
        QObject::connect(cmdWriteAllFlash, &QPushButton::clicked, owner,
                         [this] { Command(&Impl::CmdWriteAllFlashClick); });
        QObject::connect(txtFlashWrite, &QLineEdit::returnPressed, owner, [this] {
            if (editCell)
                Command(&Impl::TxtFlashWriteEnter);
        });
    }

    void InitFlashGrid();
    void CmdReadFlashClick();
    void CmdWriteAllFlashClick();
    void GggMouseDown(const EditorGrid::Press& press);
    void GggClick();
    void TxtFlashWriteEnter();

    // Every handler that talks to the chip (and the grid click, which pauses polling) is a command
    // of the chip's owner, which pauses polling around it.
    void Command(void (Impl::*handler)()) {
        services.chipOwner.RunCommand([this, handler] { (this->*handler)(); });
    }
    void OnGggClick();
    Communication& Link() { return services.link; }
    void Wait(float seconds) { Delay(services.runtime, seconds); }
    void Warn(const std::string& text) {
        WarnIfAny(services.dialogs, text, services.applicationTitle, services.chipOwner.LinkDown());
    }

    MemoryBytes ReadPage(int page);
    void FillPage(const MemoryBytes& bytes);
    std::optional<FlashPageImage> CheckedPageValues(int page, int editedAddress, int editedValue);
    WriteOutcome Program(std::span<const FlashPageImage> pages, const ByteHook& beforeByte);
    void PlaceSign(int topPixels, const char* text);
    void CloseEditor();

    QObject* owner; // the context of the controls' connections: they end with the editor
    EditorServices services;
    Twips twips;
    QWidget* picFlash;
    EditorGrid ggg;
    // The bytes the data cells of `ggg` show.
    MemoryImage image;
    QPushButton* cmdReadFlash = nullptr;
    QPushButton* cmdWriteAllFlash = nullptr;
    QLineEdit* txtFlashWrite = nullptr;
    QLineEdit* txtProgFlashSign = nullptr;
    std::array<QLabel*, 2> hints{};

    std::array<bool, 3> flashPageRead{}; // pages 1 and 2; index 0 unused
    int FlashGridMouseX = 0;
    EditorGrid::Press lastPress;
    // The data cell the byte editor was opened over. It is fixed when the editor opens, so that the
    // current cell moving meanwhile (programming walks it over the page, and a press refused while
    // a sequence runs still moves it) cannot send the byte to another cell.
    std::optional<std::pair<int, int>> editCell;
};

void FlashEditor::Impl::InitFlashGrid() {
    ggg.SetSizeTwips(9960, 2880);
    ggg.SetRowHeightTwips(0, 370);
    ggg.SetText(0, 0, "Page");
    ggg.SetCentred(0, 0);
    for (int column = Cell::FirstDataColumn; column < ggg.Columns(); ++column) {
        ggg.SetColumnWidthTwips(column, 500);
        ggg.SetText(0, column, HexByte(column - Cell::FirstDataColumn).substr(1));
        ggg.SetCentred(0, column);
    }
    ggg.SetColumnWidthTwips(0, 950);
    const char* pageNumbers[] = {"1", "1", "2", "2"};
    const char* spacers[] = {" ", " ", "  ", "  "};
    for (int row = 1; row <= 4; ++row) {
        ggg.SetText(row, 0, pageNumbers[row - 1]);
        ggg.SetCentred(row, 0);
    }
    // Each page number spans the page's two rows, and so does the page's spacer.
    ggg.MergeRows(0, 1, 2);
    ggg.MergeRows(0, 3, 4);
    ggg.SetColumnWidthTwips(1, 1);
    for (int row = 1; row <= 4; ++row) {
        ggg.SetText(row, 1, spacers[row - 1]);
        ggg.SetLeftAligned(row, 1);
    }
    ggg.MergeRows(1, 1, 2);
    ggg.MergeRows(1, 3, 4);
    ggg.SetColumnWidthTwips(2, 990);
    for (int row = 1; row <= 4; ++row) {
        ggg.SetRowHeightTwips(row, 600);
        ggg.SetText(row, 2, std::to_string(row + 1));
        ggg.SetCentred(row, 2);
    }
    for (int row = 1; row <= 4; ++row)
        for (int column = Cell::FirstDataColumn; column < ggg.Columns(); ++column)
            ggg.SetCentred(row, column);
    ggg.SetPicture(0, 2, MsnLsnPicture(twips));
    flashPageRead = {};
}

void FlashEditor::Impl::CloseEditor() {
    txtFlashWrite->hide();
    editCell.reset();
}

void FlashEditor::Impl::PlaceSign(int topPixels, const char* text) {
    txtProgFlashSign->move(txtProgFlashSign->x(), topPixels);
    txtProgFlashSign->setText(QString::fromLatin1(text));
    txtProgFlashSign->show();
    txtProgFlashSign->raise();
}

// Reads one page into its two rows. Only a page read whole counts as read: a byte that got no
// reply shows as unread, and an edit of that page reads it again before programming.
MemoryBytes FlashEditor::Impl::ReadPage(int page) {
    MemoryBytes bytes = ReadMemory(Link(), page * PageBytes, PageBytes);
    FillPage(bytes);
    return bytes;
}

void FlashEditor::Impl::FillPage(const MemoryBytes& bytes) {
    HiddenWhileFilling hidden(ggg);
    image.SetRead(bytes);
}

// The values to program into `page`, taken from the image, with `editedValue` in place of the
// cell of `editedAddress` (-1 for none). A cell that holds no byte refuses the whole page, before
// anything is written, with a message naming it.
std::optional<FlashPageImage> FlashEditor::Impl::CheckedPageValues(int page, int editedAddress,
                                                                   int editedValue) {
    FlashPageImage pageValues{page, {}};
    auto& values = pageValues.values;
    for (int offset = 0; offset < PageBytes; ++offset) {
        const int address = page * PageBytes + offset;
        if (address == editedAddress) {
            values[static_cast<std::size_t>(offset)] = editedValue;
            continue;
        }
        const std::int16_t value = image.Byte(address);
        if (value == InvalidHexByte) {
            services.dialogs.MessageBox(CellNotAByteMessage(address, image.Text(address)),
                                        services.applicationTitle);
            return std::nullopt;
        }
        values[static_cast<std::size_t>(offset)] = value;
    }
    return pageValues;
}

// Programs the pages cell by cell, the current cell following the byte being written, and then
// shows in each page read back what the chip holds.
WriteOutcome FlashEditor::Impl::Program(std::span<const FlashPageImage> pages, const ByteHook& beforeByte) {
    WriteOutcome outcome = ProgramFlashPages(Link(), pages, [&](int address) {
        if (beforeByte)
            beforeByte(address);
        ggg.SetCurrent(Cell::Row(address), Cell::Column(address));
    });
    for (const MemoryBytes& page : outcome.readBack)
        FillPage(page);
    return outcome;
}

void FlashEditor::Impl::CmdReadFlashClick() {
    cmdReadFlash->setEnabled(false);
    cmdWriteAllFlash->setEnabled(false);
    CloseEditor();
    std::vector<int> failed;
    {
        BusyPointer busy;
        const QColor foreColor = ggg.CellForeColor(ggg.Row(), ggg.Column());
        for (int page = 1; page <= 2; ++page) {
            const int labelRow = Cell::FirstRowOfPage(page);
            ggg.SetCurrent(labelRow, 0);
            ggg.SetCellStyle(labelRow, 0, true, ReadingColor);
            const MemoryBytes bytes = ReadPage(page);
            flashPageRead[static_cast<std::size_t>(page)] = bytes.Complete();
            const std::vector<int> pageFailed = bytes.FailedAddresses();
            failed.insert(failed.end(), pageFailed.begin(), pageFailed.end());
            ggg.SetCellStyle(labelRow, 0, false, foreColor);
        }
    }
    cmdReadFlash->setEnabled(true);
    Warn(ReadFailureMessage(failed, FlashMemory));
}

void FlashEditor::Impl::GggMouseDown(const EditorGrid::Press& press) {
    FlashGridMouseX = press.xTwips;
    lastPress = press;
}

// A click that has to wait for a polling tick to end still acts on the press that made it, whatever
// presses come meanwhile.
void FlashEditor::Impl::OnGggClick() {
    const EditorGrid::Press press = lastPress;
    const int row = ggg.Row();
    const int column = ggg.Column();
    services.chipOwner.RunCommand([this, press, row, column] {
        GggMouseDown(press);
        ggg.SetCurrent(row, column);
        GggClick();
    });
}

void FlashEditor::Impl::GggClick() {
    Wait(SettleSeconds);
    const bool onPageNumber = lastPress.column == 0 && lastPress.row >= 1;
    std::vector<int> failed;
    if (ggg.Column() == Cell::FirstDataColumn && FlashGridMouseX < PageColumnEndTwips && onPageNumber) {
        BusyPointer busy;
        CloseEditor();
        int row = ggg.Row();
        if (row % 2 == 0)
            --row;
        ggg.SetCurrent(row, ggg.Column());
        const int page = Cell::PageOfRow(row);
        const MemoryBytes bytes = ReadPage(page);
        flashPageRead[static_cast<std::size_t>(page)] = bytes.Complete();
        failed = bytes.FailedAddresses();
    } else if (FlashGridMouseX > DataColumnsStartTwips && ggg.IsDataCell(ggg.Row(), ggg.Column())) {
        // A press below the last row leaves the current cell where it was; when that is a fixed
        // cell (after "Read Flash" or "Write Flash") there is no byte to edit, and no editor opens.
        editCell = std::make_pair(ggg.Row(), ggg.Column());
        OpenEditorOverCell(txtFlashWrite, ggg, ggg.Row(), ggg.Column(), twips);
    }
    Warn(ReadFailureMessage(failed, FlashMemory));
}

void FlashEditor::Impl::TxtFlashWriteEnter() {
    if (!editCell)
        return;
    const auto [editedRow, editedColumn] = *editCell;
    const std::string entry = txtFlashWrite->text().toStdString();

    PlaceSign(ggg.CellRect(editedRow, editedColumn).top() + twips.ToPixels(500), ProgrammingFlash);
    Wait(SettleSeconds);

    // Both rows of a page are programmed together, from its first row on.
    const int firstRow = editedRow % 2 == 0 ? editedRow - 1 : editedRow;
    const int page = firstRow == 3 ? 2 : 1;
    ggg.SetCurrent(firstRow, editedColumn);
    std::vector<int> unread;
    if (!flashPageRead[static_cast<std::size_t>(page)]) {
        // A page never read would be programmed with whatever the grid holds (perhaps nothing):
        // the chip's own bytes stand in for the 31 that are not being edited.
        BusyPointer busy;
        unread = ReadPage(page).FailedAddresses();
    }

    const std::int16_t value = ValidateHexByte(entry);
    std::optional<FlashPageImage> pageValues;
    if (!unread.empty()) {
        // Programming rewrites the whole page: bytes that could not be read would be overwritten
        // with values nobody knows.
        Warn(ReadFailureMessage(unread, FlashMemory) + " Nothing was written to the chip.");
    } else if (value != InvalidHexByte) {
        pageValues = CheckedPageValues(page, Cell::Of(editedRow, editedColumn), value);
    } else {
        services.dialogs.MessageBox(NotAValidHexByteMessage(entry), services.applicationTitle);
    }
    if (!pageValues) {
        // Nothing was written; the editor stays open with the entry so it can be corrected.
        ggg.SetCurrent(editedRow, editedColumn);
        txtProgFlashSign->hide();
        txtFlashWrite->setFocus();
        return;
    }

    image.SetByte(Cell::Of(editedRow, editedColumn), value);
    const WriteOutcome outcome = Program(std::span(&*pageValues, 1), {});

    CloseEditor();
    Wait(SettleSeconds);
    txtProgFlashSign->hide();
    Warn(WriteOutcomeMessage(outcome, FlashProgrammingCommand));
}

void FlashEditor::Impl::CmdWriteAllFlashClick() {
    // Every byte of both pages is checked before the first write: a refused cell leaves the chip
    // as it was rather than with one page done and the other not.
    std::array<FlashPageImage, 2> pages{};
    for (int page = 1; page <= 2; ++page) {
        std::optional<FlashPageImage> pageValues = CheckedPageValues(page, -1, 0);
        if (!pageValues)
            return;
        pages[static_cast<std::size_t>(page - 1)] = *pageValues;
    }

    cmdWriteAllFlash->setEnabled(false);
    cmdReadFlash->setEnabled(false);
    txtProgFlashSign->setText(QString::fromLatin1(ProgrammingFlash));
    // The sign names the page and sits on the row being programmed.
    const WriteOutcome outcome = Program(pages, [&](int address) {
        if (address % RowBytes != 0)
            return;
        const std::string pageSign =
            std::string(ProgrammingFlash) + ", Page " + std::to_string(address / PageBytes);
        PlaceSign(ggg.CellRect(Cell::Row(address), Cell::FirstDataColumn).top(), pageSign.c_str());
    });
    Wait(SettleSeconds);
    txtProgFlashSign->hide();
    cmdReadFlash->setEnabled(true);
    ggg.SetCurrent(0, 0);
    Warn(WriteOutcomeMessage(outcome, FlashProgrammingCommand));
}

FlashEditor::FlashEditor(EditorServices services, QWidget* picFlash, const Twips& twips)
    : m_impl(std::make_unique<Impl>(this, std::move(services), picFlash, twips)) {
    picFlash->setAutoFillBackground(true);
    QPalette palette = picFlash->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picFlash->setPalette(palette);
}

FlashEditor::~FlashEditor() = default;

void FlashEditor::InitFlashGrid() {
    m_impl->InitFlashGrid();
}

void FlashEditor::EnableWriteFlash() {
    m_impl->cmdWriteAllFlash->setEnabled(true);
}

std::string FlashEditor::CellText(int row, int column) const {
    return m_impl->ggg.Text(row, column);
}

void FlashEditor::SetCellText(int row, int column, const std::string& text) {
    if (m_impl->ggg.IsDataCell(row, column))
        m_impl->image.SetText(Cell::Of(row, column), text);
    else
        m_impl->ggg.SetText(row, column, text);
}

MemoryImage& FlashEditor::Image() {
    return m_impl->image;
}

const MemoryImage& FlashEditor::Image() const {
    return m_impl->image;
}

bool FlashEditor::FlashPageRead(int page) const {
    return page >= 1 && page <= 2 && m_impl->flashPageRead[static_cast<std::size_t>(page)];
}

} // namespace quorvel
