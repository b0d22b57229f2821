#include "monitor/RegisterControls.h"

#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"
#include "platform/Fonts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>

namespace quorvel {

namespace {

constexpr int WriteOneByte = 1;
constexpr int ClrAddress = 0x63;
constexpr int ModeWoeAddress = 0x64;
constexpr int BitBoxHeightTwips = 285;
constexpr int BitBoxWidthTwips = 615;
constexpr int NarrowBitBoxWidthTwips = 560; // txtBitBold(0) and (8), the rightmost boxes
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

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

RegisterControls::RegisterControls(QWidget* picRegisters, const Twips& twips, MonitorData& data)
    : m_panel(picRegisters), m_twips(twips), m_data(data) {
    const QFont boxFont = LayoutFont("MS Sans Serif", 8.25);
    const RegisterRow& bath = RegisterAt(BathRow);
    const RegisterRow& modeWoe = RegisterAt(ModeWoeRow);
    const RegisterRow& clr = RegisterAt(ClrRow);
    for (int i = 0; i < 8; ++i) {
        auto* box = new BitBox(picRegisters, Q(bath.bitNames[static_cast<std::size_t>(i)]), boxFont);
        box->setObjectName(QStringLiteral("txtBitHVltg%1").arg(i));
        box->resize(m_twips.Size(BitBoxWidthTwips, BitBoxHeightTwips));
        txtBitHVltg[static_cast<std::size_t>(i)] = box;
    }
    for (int i = 0; i < 16; ++i) {
        const std::string_view name = i < 8 ? clr.bitNames[static_cast<std::size_t>(i)]
                                            : modeWoe.bitNames[static_cast<std::size_t>(i - 8)];
        auto* box = new BitBox(picRegisters, Q(name), boxFont);
        box->setObjectName(QStringLiteral("txtBitBold%1").arg(i));
        const int width = (i == 0 || i == 8) ? NarrowBitBoxWidthTwips : BitBoxWidthTwips;
        box->resize(m_twips.Size(width, BitBoxHeightTwips));
        txtBitBold[static_cast<std::size_t>(i)] = box;
    }

    // The toggles lie over the bit boxes of GPIEN and STAT, so they come after them.
    m_toggleFont = LayoutFont("Arial", 8.25);
    chkGPIEN = MakeButton(picRegisters, "chkGPIEN", QStringLiteral("GPIEN"));
    chkStat = MakeButton(picRegisters, "chkStat", QStringLiteral("STAT"));
    for (QPushButton* toggle : {chkGPIEN, chkStat}) {
        toggle->setCheckable(true);
        toggle->resize(m_twips.Size(ToggleWidthTwips, ToggleHeightTwips));
        SetCaptionBold(toggle, false);
    }
    QObject::connect(chkGPIEN, &QPushButton::toggled, &m_context,
                     [this](bool checked) { OnGpienClick(checked); });
    QObject::connect(chkStat, &QPushButton::toggled, &m_context,
                     [this](bool checked) { OnStatClick(checked); });

    cboWOE = new WoeList(picRegisters);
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

    const QFont buttonFont = LayoutFont("MS Sans Serif", 8.25);
    for (int i = 0; i < 5; ++i) {
        QPushButton* button = MakeButton(
            picRegisters, QStringLiteral("cmdClr%1").arg(i).toLatin1().constData(), QStringLiteral("Clr"));
        button->resize(m_twips.Size(ClearButtonWidthTwips, ClearButtonHeightTwips));
        button->setFont(buttonFont);
        QObject::connect(button, &QPushButton::clicked, &m_context, [this, i] { OnClrClick(i); });
        cmdClr[static_cast<std::size_t>(i)] = button;
    }
    cmdClrAll = MakeButton(picRegisters, "cmdClrAll", QStringLiteral("All"));
    cmdClrAll->resize(m_twips.Size(ClearButtonWidthTwips, ClearButtonHeightTwips));
    cmdClrAll->setFont(buttonFont);
    QObject::connect(cmdClrAll, &QPushButton::clicked, &m_context, [this] { OnClrAllClick(); });
}

void RegisterControls::InitNonGridObjects(const RegisterGrid& g, int gLeftTwips, int gTopTwips) {
    // Bit 0 sits at the right end of the Description cell, bit 7 at its left end; neighbouring boxes
    // overlap by 40 twips, the step being the width of box 1 less 40.
    const int step = BitBoxWidthTwips - 40;
    const int descriptionLeft = gLeftTwips + g.CellLeft(GridCol::Description);
    auto placeBits = [&](auto& boxes, int first, int row, int narrowIndex) {
        const int top = gTopTwips + g.CellTop(row) + 20;
        for (int i = first; i < first + 8; ++i) {
            const int widthTwips = i == narrowIndex ? NarrowBitBoxWidthTwips : BitBoxWidthTwips;
            boxes[static_cast<std::size_t>(i)]->setGeometry(m_twips.Rect(
                descriptionLeft + 4075 - step * (i - first), top, widthTwips, BitBoxHeightTwips));
        }
    };
    placeBits(txtBitHVltg, 0, BathRow, -1);
    placeBits(txtBitBold, 8, ModeWoeRow, 8);
    placeBits(txtBitBold, 0, ClrRow, 0);

    const int clrLeft = gLeftTwips + g.CellLeft(GridCol::Clr) + 20;
    const int clrWidth = g.CellWidth(GridCol::Clr);
    for (int i = 0; i < 5; ++i) {
        QPushButton* button = cmdClr[static_cast<std::size_t>(i)];
        button->setGeometry(m_twips.Rect(clrLeft, gTopTwips + g.CellTop(CounterRow(i)) + 30, clrWidth,
                                         ClearButtonHeightTwips));
        FitButtonCaption(button, button->font());
    }
    cmdClrAll->setGeometry(
        m_twips.Rect(clrLeft, gTopTwips + g.CellTop(ClrRow) + 30, clrWidth, ClearButtonHeightTwips));
    FitButtonCaption(cmdClrAll, cmdClrAll->font());

    const int woeLeft = gLeftTwips + g.CellLeft(GridCol::TotalDec) + 20;
    const int woeTop = gTopTwips + g.CellTop(ModeWoeRow) + 15;
    cboWOE->setGeometry(
        QRect(m_twips.Point(woeLeft, woeTop),
              QSize(m_twips.ToPixels(g.CellWidth(GridCol::TotalDec)), cboWOE->sizeHint().height())));
    for (std::string_view entry : WoeEntries)
        cboWOE->addItem(Q(entry));
    cboWOE->setCurrentIndex(-1);

    const int modeTop = gTopTwips + g.CellTop(ModeWoeRow) + 30;
    chkGPIEN->setGeometry(m_twips.Rect(descriptionLeft + 60, modeTop, ToggleWidthTwips, ToggleHeightTwips));
    chkStat->setGeometry(m_twips.Rect(descriptionLeft + 630, modeTop, ToggleWidthTwips, ToggleHeightTwips));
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
    Queue(ModeWoeAddress, (modeWoe & 0xF1) | (2 * (7 - listIndex)), WriteRowFor(ModeWoeRow));
}

void RegisterControls::OnGpienClick(bool checked) {
    SetCaptionBold(chkGPIEN, checked);
    const int modeWoe = m_data.state.ModeWoe;
    if (!m_data.UpdatingControls) {
        if (checked && !(modeWoe & ModeWoeBit::Gpien))
            Queue(ModeWoeAddress, modeWoe | ModeWoeBit::Gpien, WriteRowFor(ModeWoeRow));
        else if (!checked && (modeWoe & ModeWoeBit::Gpien))
            Queue(ModeWoeAddress, modeWoe - ModeWoeBit::Gpien, WriteRowFor(ModeWoeRow));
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
        Queue(ModeWoeAddress, modeWoe | ModeWoeBit::Stat, WriteRowFor(ModeWoeRow));
    else if (!checked && (modeWoe & ModeWoeBit::Stat))
        Queue(ModeWoeAddress, modeWoe - ModeWoeBit::Stat, WriteRowFor(ModeWoeRow));
}

void RegisterControls::OnClrClick(int index) {
    if (index < 0 || index >= static_cast<int>(cmdClr.size()))
        return;
    cmdClr[static_cast<std::size_t>(index)]->setEnabled(false);
    // The next row read is the counter's low-byte row, the first of its pair.
    Queue(ClrAddress, m_data.state.ClrReg | (1 << index), WriteRowFor(CounterRow(index) + 1));
}

void RegisterControls::OnClrAllClick() {
    cmdClrAll->setEnabled(false);
    Queue(ClrAddress, (m_data.state.ClrReg & 0xE0) | 0x1F, WriteRowFor(ClrRow));
}

} // namespace quorvel
