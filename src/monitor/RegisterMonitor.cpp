/*
 * Builds the register page: a RegisterGrid, the bit controls laid over it and the main window's
 * readings, all fed by one PollingCycle that the chip owner ticks on the polling timer.
 * RegisterPageView turns the cycle's drawing calls into calls on the grid, the controls and the
 * readings, while the cycle and the controls share Impl's MonitorData. The constructor places the
 * grid and wires Scan and Sleep; InitRegisterGrid must then run once to fill the grid and lay the
 * other controls over it. The destructor unhooks the scan label and the polling tick, because both
 * may outlive the page.
 */
#include "monitor/RegisterMonitor.h"

#include "link/Delay.h"
#include "link/SleepCommand.h"
#include "monitor/MainReadings.h"
#include "monitor/PollingCycle.h"
#include "monitor/RegisterControls.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"
#include "platform/Fonts.h"

#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>

namespace quorvel {

namespace {

// Grid placement in twips on the register panel; InitRegisterGrid passes the same left and top to
// the controls so their overlays line up with the cells.
constexpr int GridLeftTwips = 120;
constexpr int GridTopTwips = 120;
constexpr int GridWidthTwips = 9975;
constexpr int GridHeightTwips = 5295;
// The header row is 400 twips tall, the sixteen register rows 300 each.
constexpr int HeaderHeightTwips = 400;
constexpr int RowHeightTwips = 300;

// Seconds Sleep waits before it unticks Scan and sends the command.
constexpr float SleepSettleSeconds = 0.1f;
constexpr const char* SleepMessage =
    "You may remove battery pack at this time if it is desired to be kept in SLEEP mode.";
constexpr const char* SleepTitle = "SLEEP mode";

// The dead-cell lattice at its design size of 107 x 28 pixels at 96 dpi.
QPixmap DeadCellPicture(const Twips& twips) {
    // At 96 dpi a pixel is 15 twips, so 1605 x 420 twips gives 107 x 28 pixels; the white fill is
    // what shows if the SVG fails to load.
    QPixmap picture(twips.Size(1605, 420));
    picture.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/art/deadcell.svg"));
    if (renderer.isValid()) {
        QPainter painter(&picture);
        renderer.render(&painter);
    }
    return picture;
}

// The register page's drawing of the polling cycle: its grid, bit display and readings.
class RegisterPageView final : public PollingView {
public:
    RegisterPageView(RegisterGrid& grid, RegisterControls& controls, MainReadings& readings)
        : m_grid(grid), m_controls(controls), m_readings(readings) {}

    // Only the Binary, Hex and Dec cells change; plain is an explicit white rather than an invalid
    // colour, so the cell does not fall back to its row's default.
    void SetRowHighlight(int row, bool on) override {
        static const QColor Highlight(255, 255, 0);
        static const QColor Plain(255, 255, 255);
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec})
            m_grid.SetCellBackColor(row, col, on ? Highlight : Plain);
    }
    void SetCellText(int row, int col, const std::string& text) override { m_grid.SetText(row, col, text); }
    void BoldRegisterBits(int row, int value) override { m_controls.BoldRegisterBits(row, value); }
    void DisplayWoeMicroVolts(int registerByte) override { m_controls.DisplayWoeMicroVolts(registerByte); }
    void EnableClearButtons() override { m_controls.EnableClearButtons(); }
    void ShowVoltages(const VoltageReading& reading) override { m_readings.ShowVoltages(reading); }
    void ShowMeters(const MeterReadout& readout) override { m_readings.ShowMeters(readout); }
    void SetDirection(const std::string& caption) override { m_readings.SetDirection(caption); }
    void SetTemperature(const std::string& caption) override { m_readings.SetTemperature(caption); }
    void SetStat(bool visible, const std::string& caption) override { m_readings.SetStat(visible, caption); }
    // A stale row is drawn in NotCurrentColor in its four value columns; a current one goes back
    // to an invalid colour, which the grid draws as black.
    void SetRowCurrent(int row, bool current) override {
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
            m_grid.SetCellForeColor(row, col, current ? QColor() : NotCurrentColor());
    }
    // The counters count as current only when DCR, CCR, DTC and CTC have all been read; a single
    // missed one marks all of them stale.
    void ShowWhatIsCurrent(const MonitorState& state) override {
        const bool counters = !state.NotRead(Reading::Dcr) && !state.NotRead(Reading::Ccr) &&
                              !state.NotRead(Reading::Dtc) && !state.NotRead(Reading::Ctc);
        m_readings.ShowCurrent(!state.NotRead(Reading::Bat), !state.NotRead(Reading::Temperature), counters);
    }

private:
    RegisterGrid& m_grid;
    RegisterControls& m_controls;
    MainReadings& m_readings;
};

} // namespace

struct RegisterMonitor::Impl {
    // Members are built in declaration order, so data exists before the controls and the cycle
    // that use it, and the view before the cycle. The cycle's callbacks capture this and read
    // readings and services only when called.
    Impl(MonitorServices s, QWidget* formWidget, QWidget* panel, const Twips& layoutTwips)
        : services(std::move(s)), twips(layoutTwips), form(formWidget), picRegisters(panel),
          readings(form, twips), grid(new RegisterGrid(panel, twips, LayoutFont("MS Sans Serif", 8.25))),
          controls(panel, twips, data), view(*grid, controls, readings),
          cycle({.runtime = services.runtime,
                 .link = services.link,
                 .values = services.values,
                 .setStatusText = services.setStatusText,
                 .scanChecked = [this] { return readings.chkScan->isChecked(); },
                 .pollingHeld = [this] { return services.chipOwner.PollingHeld(); },
                 .silenceChanged = services.boardSilenceChanged},
                data, view) {}

    void InitRegisterGrid();
    void OnSleepClick();
    void Sleep();

    MonitorServices services;
    Twips twips;
    QWidget* form;
    QWidget* picRegisters;
    MonitorData data;
    MainReadings readings;
    RegisterGrid* grid;
    RegisterControls controls;
    RegisterPageView view;
    PollingCycle cycle;
    // A QPointer, so the destructor can tell whether the label still exists before unhooking it.
    QPointer<ClickLabel> scanLabel{readings.lblScan};
};

RegisterMonitor::RegisterMonitor(MonitorServices services, QWidget* form, QWidget* picRegisters,
                                 const Twips& twips)
    : m_impl(std::make_unique<Impl>(std::move(services), form, picRegisters, twips)) {
    Impl& impl = *m_impl;
    impl.grid->setObjectName(QStringLiteral("g"));
    impl.grid->setGeometry(twips.Rect(GridLeftTwips, GridTopTwips, GridWidthTwips, GridHeightTwips));
    // The grid never keeps focus; it passes focus on to the register panel.
    impl.grid->SetFocusTarget(picRegisters);
    impl.grid->lower(); // the bit boxes, toggles, list and buttons lie over it
    impl.controls.SetStatLabel(impl.readings.lblStat);
    // Nothing has been read yet.
    impl.view.ShowWhatIsCurrent(impl.data.state);

    ChipOwner& owner = impl.services.chipOwner;
    // The tick captures Impl by reference; the destructor clears it, so the owner never ticks into
    // a freed Impl.
    owner.SetPollingTick([&impl] { impl.cycle.Tick(); });

    // The Scan box switches the polling timer, whether the user or the program changes it.
    connect(impl.readings.chkScan, &QCheckBox::toggled, this, [&owner](bool checked) {
        if (checked)
            owner.ResumePolling();
        else
            owner.PausePolling();
    });
    // Clicking the label flips the box, and the toggled handler above then pauses or resumes
    // polling.
    impl.readings.lblScan->SetOnClick(
        [&impl] { impl.readings.chkScan->setChecked(!impl.readings.chkScan->isChecked()); });
    // Sleep is not run directly but as a command of the chip owner, so it is kept apart from
    // polling ticks.
    connect(impl.readings.cmdSleep, &QPushButton::clicked, this, [&impl] { impl.OnSleepClick(); });
}

RegisterMonitor::~RegisterMonitor() {
    // The widgets belong to the window and may outlive the page; they must not call into it.
    if (m_impl->scanLabel)
        m_impl->scanLabel->SetOnClick(nullptr);
    // Clears the tick that captured this Impl.
    m_impl->services.chipOwner.SetPollingTick(nullptr);
}

void RegisterMonitor::Impl::InitRegisterGrid() {
    // Columns and rows are sized first, because every later setter ignores cells outside the grid.
    grid->SetCols(static_cast<int>(GridColumns.size()));
    grid->SetRows(GridRows);
    grid->SetFixedRows(1);
    grid->SetRowHeight(0, HeaderHeightTwips);
    for (int row = 1; row < grid->Rows(); ++row)
        grid->SetRowHeight(row, RowHeightTwips);

    // One picture is rendered and put on every dead Dec or Total Dec cell; BATH and BATL have both
    // cells dead, the low-byte rows, CLR and TEMPL only Total Dec.
    const QPixmap deadCell = DeadCellPicture(twips);
    for (const RegisterRow& reg : RegisterTable) {
        if (reg.decDead)
            grid->SetCellPicture(reg.row, GridCol::Dec, deadCell);
        if (reg.totalDead)
            grid->SetCellPicture(reg.row, GridCol::TotalDec, deadCell);
    }

    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment rightCentre = Qt::AlignRight | Qt::AlignVCenter;
    for (int col = 0; col < static_cast<int>(GridColumns.size()); ++col) {
        const GridColumn& column = GridColumns[static_cast<std::size_t>(col)];
        grid->SetCellAlignment(0, col, centre);
        // Word wrap is a grid-wide setting; it is switched on when the loop reaches Total Dec, so
        // it applies to every cell, not only that column.
        if (col == GridCol::TotalDec)
            grid->SetWordWrap(true);
        grid->SetCellFontSize(0, col, column.headerPointSize);
        grid->SetText(0, col, std::string(column.header));
        grid->SetColWidth(col, column.widthTwips);
        for (const RegisterRow& reg : RegisterTable) {
            // Addr and Name are centred and Hex right-aligned; Description is filled only where
            // the row has one, so MODE/WOE and CLR stay empty. Binary, Dec, Total Dec and Clr are
            // left empty with general alignment.
            switch (col) {
            case GridCol::Addr:
                grid->SetText(reg.row, col, AddressText(reg.address));
                grid->SetCellAlignment(reg.row, col, centre);
                break;
            case GridCol::Name:
                grid->SetText(reg.row, col, std::string(reg.name));
                grid->SetCellAlignment(reg.row, col, centre);
                break;
            case GridCol::Description:
                if (!reg.description.empty()) {
                    grid->SetText(reg.row, col, std::string(reg.description));
                    grid->SetCellAlignment(reg.row, col, rightCentre);
                }
                break;
            case GridCol::Hex:
                grid->SetCellAlignment(reg.row, col, rightCentre);
                break;
            default:
                break;
            }
        }
    }
    // The overlays are laid out last, once every row height and column width is set, and they are
    // offset by the grid's position.
    controls.InitNonGridObjects(*grid, GridLeftTwips, GridTopTwips);
}

void RegisterMonitor::Impl::OnSleepClick() {
    // Sleep unticks Scan itself and leaves polling off; the owner only keeps ticks out meanwhile.
    services.chipOwner.RunCommand([this] { Sleep(); }, ChipOwner::Polling::Untouched);
}

void RegisterMonitor::Impl::Sleep() {
    // Unticking Scan fires toggled, which pauses polling before the sleep command goes out.
    Delay(services.runtime, SleepSettleSeconds);
    if (readings.chkScan->isChecked())
        readings.chkScan->setChecked(false);
    // The message tells the user that the battery pack may now be removed.
    SendSleepCommand(services.link, services.runtime);
    services.dialogs.MessageBox(SleepMessage, SleepTitle, MessageButtons::Ok, MessageIcon::None);
}

void RegisterMonitor::InitRegisterGrid() {
    m_impl->InitRegisterGrid();
}
void RegisterMonitor::ShowBlockers() {
    m_impl->readings.ShowBlockers();
}
void RegisterMonitor::ApplyStartupLayout() {
    m_impl->readings.ApplyStartupLayout();
}
void RegisterMonitor::SetScanControlsVisible(bool visible) {
    m_impl->readings.SetScanControlsVisible(visible);
}
bool RegisterMonitor::ScanChecked() const {
    return m_impl->readings.chkScan->isChecked();
}
void RegisterMonitor::SetScanChecked(bool checked) {
    m_impl->readings.chkScan->setChecked(checked);
}
// The timer belongs to the chip owner, not to the page.
Timer& RegisterMonitor::PollingTimer() {
    return m_impl->services.chipOwner.PollingTimer();
}
const MonitorState& RegisterMonitor::State() const {
    return m_impl->data.state;
}

// The cycle both marks each reading not read and reports it as missed to the observers.
void RegisterMonitor::MarkReadingsNotRead() {
    m_impl->cycle.MarkEveryReadingNotRead();
}
const DerivedReadings& RegisterMonitor::Readings() const {
    return m_impl->data.derived;
}
const PendingWrite& RegisterMonitor::Pending() const {
    return m_impl->data.pending;
}
int RegisterMonitor::PollStep() const {
    return m_impl->cycle.PollStep();
}
std::int32_t RegisterMonitor::CycleCount() const {
    return m_impl->cycle.CycleCount();
}
bool RegisterMonitor::TickRunning() const {
    return m_impl->services.chipOwner.TickRunning();
}

void RegisterMonitor::AddReadingsObserver(ReadingsObserver& observer) {
    m_impl->cycle.AddObserver(observer);
}
// The link state comes from the polling cycle and tracks the replies of its reads.
LinkState RegisterMonitor::CurrentLinkState() const {
    return m_impl->cycle.CurrentLinkState();
}

} // namespace quorvel
