#include "monitor/RegisterControls.h"

#include "link/ChipMap.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"
#include "platform/Fonts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

constexpr int WriteOneByte = 1;
constexpr int BitBoxHeightTwips = 285;
constexpr int ToggleHeightTwips = 255;
constexpr int ToggleWidthTwips = 570;
constexpr int ClearButtonHeightTwips = 255;
constexpr int ClearButtonWidthTwips = 375;

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Bit(int value, int bit) {
    return (value >> bit) & 1;
}

// The grid row whose clear button clears counter bit `clearBit` (its high-byte row).
int CounterRow(int clearBit) {
    for (const RegisterRow& reg : RegisterTable)
        if (reg.clearBit == clearBit)
            return reg.row;
    return 0;
}

// The WOE threshold list. Each choice is a write to the chip, so only a deliberate one counts: a
// click on an entry or Enter in the open list. A wheel turn over the closed list, the arrow keys and
// typed letters on it change nothing; F4, Alt+Down and Space still open it.
class WoeList final : public QComboBox {
public:
    explicit WoeList(QWidget* parent) : QComboBox(parent) {}

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (ChangesSelectionWhileClosed(*event))
            event->ignore();
        else
            QComboBox::keyPressEvent(event);
    }

private:
    static bool ChangesSelectionWhileClosed(const QKeyEvent& event) {
        switch (event.key()) {
        case Qt::Key_Down:
            return !(event.modifiers() & Qt::AltModifier);
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        case Qt::Key_Space:
            return false;
        default:
            // Letters and digits would pick the next entry starting with them.
            return !event.text().isEmpty() && event.text().at(0).isPrint();
        }
    }
};

// Where a control lies over the grid: in a cell, moved in by an offset, all in twips.
struct CellPlace {
    int row;
    int column;
    int dxTwips;
    int dyTwips;
    int widthTwips;  // or FullCellWidth
    int heightTwips; // or OwnHeight
};
constexpr int FullCellWidth = -1; // as wide as the cell
constexpr int OwnHeight = -1;     // as high as the control makes itself

// The bit boxes of BATH are all 615 twips wide; of MODE/WOE and CLR the box of bit 0, the
// rightmost, is 560.
int BitBoxWidthTwips(int row, int bit) {
    return bit == 0 && row != BathRow ? 560 : 615;
}

// Bit 0 sits at the right end of the Description cell, bit 7 at its left end; neighbouring boxes
// overlap by 40 twips, the step being the width of box 1 less 40.
CellPlace BitBoxPlace(int row, int bit) {
    const int step = BitBoxWidthTwips(row, 1) - 40;
    return {row, GridCol::Description, 4075 - step * bit, 20, BitBoxWidthTwips(row, bit), BitBoxHeightTwips};
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Every control with its place over the grid.
std::vector<std::pair<QWidget*, CellPlace>> Placements(const RegisterControls& c) {
    std::vector<std::pair<QWidget*, CellPlace>> places;
    auto bits = [&](const auto& boxes, int first, int row) {
        for (int bit = 0; bit < 8; ++bit)
            places.push_back({boxes[static_cast<std::size_t>(first + bit)], BitBoxPlace(row, bit)});
    };
    bits(c.txtBitHVltg, 0, BathRow);
    bits(c.txtBitBold, 8, ModeWoeRow);
    bits(c.txtBitBold, 0, ClrRow);
    for (int i = 0; i < 5; ++i)
        places.push_back({c.cmdClr[static_cast<std::size_t>(i)],
                          {CounterRow(i), GridCol::Clr, 20, 30, FullCellWidth, ClearButtonHeightTwips}});
    places.push_back({c.cmdClrAll, {ClrRow, GridCol::Clr, 20, 30, FullCellWidth, ClearButtonHeightTwips}});
    places.push_back({c.cboWOE, {ModeWoeRow, GridCol::TotalDec, 20, 15, FullCellWidth, OwnHeight}});
    places.push_back(
        {c.chkGPIEN, {ModeWoeRow, GridCol::Description, 60, 30, ToggleWidthTwips, ToggleHeightTwips}});
    places.push_back(
        {c.chkStat, {ModeWoeRow, GridCol::Description, 630, 30, ToggleWidthTwips, ToggleHeightTwips}});
    return places;
}

} // namespace

RegisterControls::RegisterControls(QWidget* picRegisters, const Twips& twips, MonitorData& data)
    : m_panel(picRegisters), m_twips(twips), m_data(data) {
    MakeBitBoxes();
    // The toggles lie over the bit boxes of GPIEN and STAT, so they come after them.
    MakeToggles();
    MakeWoeList();
    MakeClearButtons();
}

void RegisterControls::MakeBitBoxes() {
    const QFont boxFont = LayoutFont("MS Sans Serif", 8.25);
    auto make = [&](auto& boxes, const char* name, int first, int row) {
        const RegisterRow& reg = RegisterAt(row);
        for (int bit = 0; bit < 8; ++bit) {
            const int i = first + bit;
            auto* box = new BitBox(m_panel, Q(reg.bitNames[static_cast<std::size_t>(bit)]), boxFont);
            box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            box->resize(m_twips.Size(BitBoxWidthTwips(row, bit), BitBoxHeightTwips));
            boxes[static_cast<std::size_t>(i)] = box;
        }
    };
    make(txtBitHVltg, "txtBitHVltg", 0, BathRow);
    make(txtBitBold, "txtBitBold", 0, ClrRow);
    make(txtBitBold, "txtBitBold", 8, ModeWoeRow);
}

void RegisterControls::MakeToggles() {
    m_toggleFont = LayoutFont("Arial", 8.25);
    chkGPIEN = MakeButton(m_panel, "chkGPIEN", QStringLiteral("GPIEN"));
    chkStat = MakeButton(m_panel, "chkStat", QStringLiteral("STAT"));
    for (QPushButton* toggle : {chkGPIEN, chkStat}) {
        toggle->setCheckable(true);
        toggle->resize(m_twips.Size(ToggleWidthTwips, ToggleHeightTwips));
        SetCaptionBold(toggle, false);
    }
    QObject::connect(chkGPIEN, &QPushButton::toggled, &m_context,
                     [this](bool checked) { OnGpienClick(checked); });
    QObject::connect(chkStat, &QPushButton::toggled, &m_context,
                     [this](bool checked) { OnStatClick(checked); });
}

void RegisterControls::MakeWoeList() {
    cboWOE = new WoeList(m_panel);
    cboWOE->setObjectName(QStringLiteral("cboWOE"));
    // A wheel turn neither focuses the list nor, through the focus, makes it take the next turn.
    cboWOE->setFocusPolicy(Qt::StrongFocus);
    cboWOE->setFont(LayoutFont("Arial", 6.75));
    // "WOE=" shows until the first choice or reading, in the list's own text colour.
    cboWOE->setPlaceholderText(QStringLiteral("WOE="));
    QPalette woePalette = cboWOE->palette();
    woePalette.setColor(QPalette::PlaceholderText, woePalette.color(QPalette::ButtonText));
    cboWOE->setPalette(woePalette);
    QObject::connect(cboWOE, &QComboBox::activated, &m_context, [this](int index) { OnWoeClick(index); });
}

void RegisterControls::MakeClearButtons() {
    const QFont buttonFont = LayoutFont("MS Sans Serif", 8.25);
    auto make = [&](const QString& name, const QString& caption) {
        QPushButton* button = MakeButton(m_panel, name.toLatin1().constData(), caption);
        button->resize(m_twips.Size(ClearButtonWidthTwips, ClearButtonHeightTwips));
        button->setFont(buttonFont);
        return button;
    };
    for (int i = 0; i < 5; ++i) {
        cmdClr[static_cast<std::size_t>(i)] = make(QStringLiteral("cmdClr%1").arg(i), QStringLiteral("Clr"));
        QObject::connect(cmdClr[static_cast<std::size_t>(i)], &QPushButton::clicked, &m_context,
                         [this, i] { OnClrClick(i); });
    }
    cmdClrAll = make(QStringLiteral("cmdClrAll"), QStringLiteral("All"));
    QObject::connect(cmdClrAll, &QPushButton::clicked, &m_context, [this] { OnClrAllClick(); });
}

void RegisterControls::InitNonGridObjects(const RegisterGrid& grid, int gridLeftTwips, int gridTopTwips) {
    for (const auto& [control, place] : Placements(*this)) {
        const int widthTwips =
            place.widthTwips == FullCellWidth ? grid.CellWidth(place.column) : place.widthTwips;
        const QPoint topLeft = m_twips.Point(gridLeftTwips + grid.CellLeft(place.column) + place.dxTwips,
                                             gridTopTwips + grid.CellTop(place.row) + place.dyTwips);
        const int height = place.heightTwips == OwnHeight ? control->sizeHint().height()
                                                          : m_twips.ToPixels(place.heightTwips);
        control->setGeometry(QRect(topLeft, QSize(m_twips.ToPixels(widthTwips), height)));
    }
    for (QPushButton* button : cmdClr)
        FitButtonCaption(button, button->font());
    FitButtonCaption(cmdClrAll, cmdClrAll->font());
    for (std::string_view entry : WoeEntries)
        cboWOE->addItem(Q(entry));
    cboWOE->setCurrentIndex(-1);
    SetCaptionBold(chkGPIEN, chkGPIEN->isChecked());
    SetCaptionBold(chkStat, chkStat->isChecked());
    chkGPIEN->raise();
    chkStat->raise();
}

void RegisterControls::SetCaptionBold(QPushButton* toggle, bool bold) {
    // The size is chosen for the bold caption, so the caption keeps its size when its weight changes.
    QFont boldFont = m_toggleFont;
    boldFont.setBold(true);
    FitButtonCaption(toggle, boldFont);
    QFont font = toggle->font();
    font.setBold(bold);
    toggle->setFont(font);
}

void RegisterControls::BoldRegisterBits(int iRow, int iData) {
    if (iRow == BathRow) {
        for (int i = 0; i < 8; ++i)
            txtBitHVltg[static_cast<std::size_t>(i)]->SetBold(Bit(iData, i));
    } else if (iRow == ModeWoeRow) {
        for (int i = 0; i <= 5; ++i)
            txtBitBold[static_cast<std::size_t>(8 + i)]->SetBold(Bit(iData, i));
        const bool gpien = Bit(iData, 7);
        chkStat->setVisible(!gpien);
        txtBitBold[15]->SetBold(gpien);
        m_data.UpdatingControls = true;
        chkGPIEN->setChecked(gpien);
        m_data.UpdatingControls = false;

        const bool stat = Bit(iData, 6);
        txtBitBold[14]->SetBold(stat);
        SetCaptionBold(chkStat, stat);
        m_data.UpdatingControls = true;
        chkStat->setChecked(stat);
        m_data.UpdatingControls = false;
    } else if (iRow == ClrRow) {
        for (int i = 0; i < 8; ++i)
            txtBitBold[static_cast<std::size_t>(i)]->SetBold(Bit(iData, i));
    }
}

void RegisterControls::DisplayWoeMicroVolts(int iRegisterByte) {
    const int code = (iRegisterByte & ModeWoeBit::WoeField) / 2;
    if (code < 1 || code > 7)
        return;
    const int index = 7 - code;
    m_data.UpdatingControls = true;
    cboWOE->setCurrentIndex(index);
    OnWoeClick(index); // a selection made by program raises the list's Click like a user's choice
    m_data.UpdatingControls = false;
}

void RegisterControls::EnableClearButtons() {
    cmdClrAll->setEnabled(true);
    for (QPushButton* button : cmdClr)
        button->setEnabled(true);
}

void RegisterControls::Queue(int address, int value, int writeRow) {
    PendingWrite& pending = m_data.pending;
    pending.WriteMode = WriteOneByte;
    pending.WriteAddress = static_cast<std::int16_t>(address);
    pending.WriteValue = static_cast<std::int16_t>(value & 0xFF);
    pending.WriteRow = static_cast<std::int16_t>(writeRow);
    pending.WriteRequested = true;
}

void RegisterControls::OnWoeClick(int listIndex) {
    if (m_data.UpdatingControls)
        return;
    if (m_panel->isVisible())
        m_panel->setFocus(Qt::OtherFocusReason);
    if (listIndex < 0 || listIndex >= static_cast<int>(WoeEntries.size()))
        return;
    const int modeWoe = m_data.state.ModeWoe;
    Queue(ChipAddress::ModeWoe, (modeWoe & 0xF1) | (2 * (7 - listIndex)), WriteRowFor(ModeWoeRow));
}

void RegisterControls::OnGpienClick(bool checked) {
    SetCaptionBold(chkGPIEN, checked);
    const int modeWoe = m_data.state.ModeWoe;
    if (!m_data.UpdatingControls) {
        if (checked && !(modeWoe & ModeWoeBit::Gpien))
            Queue(ChipAddress::ModeWoe, modeWoe | ModeWoeBit::Gpien, WriteRowFor(ModeWoeRow));
        else if (!checked && (modeWoe & ModeWoeBit::Gpien))
            Queue(ChipAddress::ModeWoe, modeWoe - ModeWoeBit::Gpien, WriteRowFor(ModeWoeRow));
    }
    if (m_lblStat)
        m_lblStat->setVisible(!checked);
}

void RegisterControls::OnStatClick(bool checked) {
    SetCaptionBold(chkStat, checked);
    if (m_data.UpdatingControls)
        return;
    const int modeWoe = m_data.state.ModeWoe;
    if (checked && !(modeWoe & ModeWoeBit::Stat))
        Queue(ChipAddress::ModeWoe, modeWoe | ModeWoeBit::Stat, WriteRowFor(ModeWoeRow));
    else if (!checked && (modeWoe & ModeWoeBit::Stat))
        Queue(ChipAddress::ModeWoe, modeWoe - ModeWoeBit::Stat, WriteRowFor(ModeWoeRow));
}

void RegisterControls::OnClrClick(int index) {
    if (index < 0 || index >= static_cast<int>(cmdClr.size()))
        return;
    cmdClr[static_cast<std::size_t>(index)]->setEnabled(false);
    // The next row read is the counter's low-byte row, the first of its pair.
    Queue(ChipAddress::Clr, m_data.state.ClrReg | (1 << index), WriteRowFor(CounterRow(index) + 1));
}

void RegisterControls::OnClrAllClick() {
    cmdClrAll->setEnabled(false);
    Queue(ChipAddress::Clr, (m_data.state.ClrReg & 0xE0) | 0x1F, WriteRowFor(ClrRow));
}

} // namespace quorvel
