#include "monitor/MainReadings.h"

#include "monitor/GaugeMeters.h"
#include "monitor/NumberFormat.h"
#include "monitor/SimpleWidgets.h"
#include "monitor/VoltageConversion.h"
#include "platform/Fonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

constexpr int BatteryLeftTwips = 5620;
constexpr int BatteryTopTwips = 985;
constexpr int BatteryWidthTwips = 375;
constexpr int LabelHeightTwips = 255;
constexpr int MeterHeightTwips = 285;

const QColor BlockerColor(255, 255, 192);
const QColor BatteryColor(64, 64, 64);
const QColor MeterBackColor(224, 224, 224);
const QColor DirectionColor(64, 64, 64);
const QColor ScanBoxColor(128, 128, 128);
const QColor ScanCaptionColor(224, 224, 224);

// The three faces of the page.
struct PageFonts {
    QFont plain = LayoutFont("MS Sans Serif", 8.25);
    QFont meter = LayoutFont("Comic Sans MS", 9.75);
    QFont big = LayoutFont("Comic Sans MS", 12);
};

// How a label of the page looks; each look is one face, alignment and frame.
enum class Look {
    Caption,       // plain, left
    FittedCaption, // plain, made smaller where a wider substitute face would leave its box
    Reading,       // plain, right, in a box (Form Load takes the box away)
    Unit,          // plain, right
    Meter,         // meter face, left
    MeterBox,      // meter face, left, in a box on light grey
    Direction,     // big face, dark grey
};

struct LabelPlace {
    QLabel** slot;
    const char* name;
    const char* caption;
    Look look;
    TwipsRect at;
    bool shown = true;
};
constexpr bool Hidden = false;

// The shapes of the page, each kind one fill and border.
enum class Shape {
    Battery, // hatched dark grey, framed until Form Load
    Bar,     // the RSOC bar: red, hidden until the first reading, growing up from its bottom edge
    Blocker, // light yellow, framed until Form Load, shown by Form Load
};

struct ShapePlace {
    ShapeWidget** slot;
    const char* name;
    Shape shape;
    TwipsRect at;
};

std::vector<ShapePlace> ShapeTable(MainReadings& r) {
    constexpr TwipsRect battery{BatteryLeftTwips, BatteryTopTwips, BatteryWidthTwips, 510};
    constexpr int barBottom = static_cast<int>(GaugeMeters::BarBottomTwips);
    return {
        {&r.shpBattBkgnd, "shpBattBkgnd", Shape::Battery, battery},
        {&r.shpRSOC, "shpRSOC", Shape::Bar, {battery.left, barBottom, battery.width, 0}},
        {&r.shpBlocker[0], "shpBlocker0", Shape::Blocker, {6120, 840, 2415, 1335}},
        {&r.shpBlocker[1], "shpBlocker1", Shape::Blocker, {9000, 840, 615, 1335}},
        {&r.shpBlocker[2], "shpBlocker2", Shape::Blocker, {8160, 960, 1095, 1095}},
    };
}

ShapeWidget* MakeShape(QWidget* form, const Twips& twips, const ShapePlace& place) {
    auto* shape = place.shape == Shape::Battery ? new ShapeWidget(form, BatteryColor, Qt::DiagCrossPattern)
                  : place.shape == Shape::Bar   ? new ShapeWidget(form, Qt::red, Qt::SolidPattern)
                                                : new ShapeWidget(form, BlockerColor, Qt::SolidPattern);
    shape->setObjectName(QString::fromLatin1(place.name));
    shape->SetBorderVisible(place.shape != Shape::Bar);
    shape->setGeometry(twips.Rect(place.at));
    if (place.shape != Shape::Battery)
        shape->hide();
    return shape;
}

// The labels. The meter group has captions and values in two columns under the blocker panels;
// shown are the values of capacity, RSOC and operating time and every caption but "Batt. Vltg",
// "Current" and "Avg Curr" (hidden labels are still written). "Standby" has no value.
std::vector<LabelPlace> LabelTable(MainReadings& r) {
    constexpr int h = LabelHeightTwips;
    constexpr int m = MeterHeightTwips;
    return {
        {&r.lblStat, "lblStat", "", Look::Caption, {4920, 1125, 615, h}},
        {&r.lblMeterLabel[0], "lblMeterLabel0", "Rem Cap ", Look::Meter, {6120, 900, 900, m}},
        {&r.lblMeter[0], "lblMeter0", "", Look::MeterBox, {7080, 900, 1200, m}},
        {&r.lblMeterLabel[1], "lblMeterLabel1", "RSOC", Look::Meter, {6120, 1200, 900, m}},
        {&r.lblMeter[1], "lblMeter1", "", Look::MeterBox, {7080, 1200, 1200, m}},
        {&r.lblMeterLabel[2], "lblMeterLabel2", "Operate", Look::Meter, {6120, 1500, 900, m}},
        {&r.lblMeter[2], "lblMeter2", "", Look::MeterBox, {7080, 1500, 1200, m}},
        {&r.lblMeterLabel[3], "lblMeterLabel3", "Standby", Look::Meter, {6120, 1800, 900, m}},
        {&r.lblMeterLabel[4], "lblMeterLabel4", "Temp", Look::Meter, {8340, 900, 900, m}},
        {&r.lblMeter[4], "lblMeter4", "", Look::MeterBox, {9420, 900, 1200, m}, Hidden},
        {&r.lblMeterLabel[5], "lblMeterLabel5", "Batt. Vltg", Look::Meter, {8340, 1200, 900, m}, Hidden},
        {&r.lblMeter[5], "lblMeter5", "", Look::MeterBox, {9420, 1200, 1200, m}, Hidden},
        {&r.lblMeterLabel[6], "lblMeterLabel6", "Current", Look::Meter, {8340, 1500, 900, m}, Hidden},
        {&r.lblMeter[6], "lblMeter6", "", Look::MeterBox, {9420, 1500, 1200, m}, Hidden},
        {&r.lblMeterLabel[7], "lblMeterLabel7", "Avg Curr", Look::Meter, {8340, 1800, 900, m}, Hidden},
        {&r.lblMeter[7], "lblMeter7", "", Look::MeterBox, {9420, 1800, 1200, m}, Hidden},

        // The voltage readings on the blockers: caption, value, "mV".
        {&r.lblGeneric[6], "lblGeneric6", "Raw Voltage:", Look::Caption, {6720, 1080, 1455, h}},
        {&r.lblRawVltg, "lblRawVltg", "", Look::Reading, {8280, 1080, 685, h}},
        {&r.lblVoltUnit[0], "lblVoltUnit0", "mV", Look::Caption, {9000, 1080, 375, h}},
        {&r.lblGeneric[2], "lblGeneric2", "Offset Voltage:", Look::Caption, {6720, 1320, 1455, h}},
        {&r.lblOfstVltg, "lblOfstVltg", "", Look::Reading, {8280, 1320, 685, h}},
        {&r.lblVoltUnit[1], "lblVoltUnit1", "mV", Look::Caption, {9000, 1320, 375, h}},
        {&r.lblGeneric[3], "lblGeneric3", "Gain Correction:", Look::Caption, {6720, 1560, 1455, h}},
        {&r.lblCorrFactor, "lblCorrFactor", "", Look::Reading, {8280, 1560, 685, h}},
        {&r.lblVoltUnit[2], "lblVoltUnit2", "mV", Look::Caption, {9000, 1560, 375, h}},
        {&r.lblGeneric[4], "lblGeneric4", "Corrected Voltage:", Look::Caption, {6720, 1800, 1455, h}},
        {&r.lblVltg, "lblVltg", "", Look::Reading, {8280, 1800, 685, h}},
        {&r.lblVoltUnit[3], "lblVoltUnit3", "mV", Look::Caption, {9000, 1800, 375, h}},

        {&r.lblDirection, "lblextra2", "", Look::Direction, {9720, 1320, 1455, 375}},

        // The temperature line. The value ends in four blanks and "°C" and is right-aligned to the
        // edge of the "°C" label, so that its unit falls exactly on that label's and the two read
        // as one; the caption keeps to its own box so that the value never runs into it.
        {&r.lblGeneric[1], "lblGeneric1", "Temperature =", Look::FittedCaption, {5760, 2280, 1095, h}},
        {&r.lblTemperature, "lblTemperature", "", Look::Reading, {6960, 2280, 7815 - 6960, h}},
        {&r.lblGeneric[5], "lblGeneric5", "\u00B0C", Look::Unit, {7560, 2280, 7815 - 7560, h}},
    };
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* form, const Twips& twips, const LabelPlace& place, const PageFonts& fonts) {
    const QString caption = QString::fromUtf8(place.caption);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QFont font = fonts.plain;
    Qt::Alignment alignment = left;
    switch (place.look) {
    case Look::FittedCaption:
        font = FitFont(fonts.plain, caption, twips.Size(place.at.width, place.at.height), left);
        break;
    case Look::Reading:
    case Look::Unit:
        alignment = right;
        break;
    case Look::Meter:
    case Look::MeterBox:
        font = fonts.meter;
        break;
    case Look::Direction:
        font = fonts.big;
        break;
    case Look::Caption:
        break;
    }
    auto* label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(place.name));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setGeometry(twips.Rect(place.at));
    SetLabelText(label, caption);
    if (place.look == Look::Reading || place.look == Look::MeterBox)
        label->setFrameShape(QFrame::Box);
    if (place.look == Look::MeterBox) {
        label->setAutoFillBackground(true);
        SetColor(label, QPalette::Window, MeterBackColor);
    }
    if (place.look == Look::Direction)
        SetColor(label, QPalette::WindowText, DirectionColor);
    if (!place.shown)
        label->hide();
    return label;
}

} // namespace

MainReadings::MainReadings(QWidget* form, const Twips& twips) : m_form(form), m_twips(twips) {
    const PageFonts fonts;
    for (const ShapePlace& place : ShapeTable(*this))
        *place.slot = MakeShape(form, m_twips, place);
    for (const LabelPlace& place : LabelTable(*this))
        *place.slot = MakeLabel(form, m_twips, place, fonts);
    m_temperatureFont = fonts.plain;
    MakeSleepAndScan(fonts.plain, fonts.big);
    StackInOrder();
}

void MainReadings::MakeSleepAndScan(const QFont& plain, const QFont& big) {
    cmdSleep = new QPushButton(QStringLiteral("Sleep"), m_form);
    cmdSleep->setObjectName("cmdSleep");
    cmdSleep->setGeometry(m_twips.Rect(360, 6480, 615, 375));
    FitButtonCaption(cmdSleep, plain);

    // The box alone is shown; the word "Scan" is the label beside it.
    chkScan = new QCheckBox(m_form);
    chkScan->setObjectName("chkScan");
    chkScan->setAccessibleName(QStringLiteral("Scan"));
    chkScan->setAutoFillBackground(true);
    SetColor(chkScan, QPalette::Window, ScanBoxColor);
    const QSize box = m_twips.Size(200, 200).expandedTo(chkScan->minimumSizeHint());
    chkScan->setGeometry(QRect(m_twips.Point(360, 6960), box));

    lblScan = new ClickLabel(m_form);
    lblScan->setObjectName("lblScan");
    lblScan->setFont(big);
    lblScan->setAlignment(Qt::AlignCenter);
    SetColor(lblScan, QPalette::WindowText, ScanCaptionColor);
    lblScan->setGeometry(m_twips.Rect(600, 6870, 735, 375));
    SetLabelText(lblScan, QStringLiteral("Scan"));
}

void MainReadings::StackInOrder() {
    // Topmost last: battery background, RSOC bar, meter group, blockers, voltage readings.
    shpBattBkgnd->raise();
    shpRSOC->raise();
    lblStat->raise();
    for (QLabel* label : lblMeterLabel)
        label->raise();
    for (QLabel* label : lblMeter)
        if (label)
            label->raise();
    for (ShapeWidget* blocker : shpBlocker)
        blocker->raise();
    for (QLabel* label : {lblGeneric[6], lblGeneric[2], lblGeneric[3], lblGeneric[4], lblRawVltg, lblOfstVltg,
                          lblCorrFactor, lblVltg})
        label->raise();
    for (QLabel* label : lblVoltUnit)
        label->raise();
    for (QWidget* widget : std::initializer_list<QWidget*>{lblDirection, lblGeneric[1], lblTemperature,
                                                           lblGeneric[5], cmdSleep, chkScan, lblScan})
        widget->raise();
}

void MainReadings::ShowBlockers() {
    for (ShapeWidget* blocker : shpBlocker)
        blocker->show();
}

void MainReadings::ApplyStartupLayout() {
    for (QLabel* label : {lblTemperature, lblCorrFactor, lblRawVltg, lblOfstVltg, lblVltg})
        label->setFrameShape(QFrame::NoFrame);
    for (ShapeWidget* blocker : shpBlocker)
        blocker->SetBorderVisible(false);
    shpBattBkgnd->SetBorderVisible(false);
    shpRSOC->SetBorderVisible(false);
    shpRSOC->move(m_twips.Point(BatteryLeftTwips, BatteryTopTwips));
    shpBattBkgnd->move(m_twips.Point(BatteryLeftTwips, BatteryTopTwips));
    // The shell may have added its own children since; the page's readings keep their order on top.
    StackInOrder();
}

void MainReadings::SetScanControlsVisible(bool visible) {
    chkScan->setVisible(visible);
    lblScan->setVisible(visible);
    cmdSleep->setVisible(visible);
}

void MainReadings::ShowVoltages(const VoltageReading& reading) {
    SetLabelText(lblRawVltg, FormatNumber(reading.rawVoltage, "##00.00"));
    SetLabelText(lblOfstVltg, std::to_string(reading.offsetVoltage));
    SetLabelText(lblCorrFactor, FormatNumber(reading.gainCorrection, "##0.000"));
    SetLabelText(lblVltg, FormatNumber(reading.correctedVoltage, "##00.00"));
}

void MainReadings::ShowMeters(const MeterReadout& readout) {
    SetLabelText(lblMeter[0], readout.remainingCapacity);
    SetLabelText(lblMeter[1], readout.rsoc);
    if (readout.current)
        SetLabelText(lblMeter[6], *readout.current);
    if (readout.averageCurrent)
        SetLabelText(lblMeter[7], *readout.averageCurrent);
    SetLabelText(lblMeter[2], readout.operate);
    SetLabelText(lblMeter[4], readout.temperature);

    // The bar grows upward from its fixed bottom edge.
    m_barTopTwips = readout.barTopTwips;
    m_barHeightTwips = readout.barHeightTwips;
    const int topPixels = static_cast<int>(std::lround(readout.barTopTwips * m_twips.Dpi() / Twips::PerInch));
    const int bottomPixels = m_twips.ToPixels(static_cast<int>(GaugeMeters::BarBottomTwips));
    shpRSOC->setGeometry(shpRSOC->x(), topPixels, m_twips.ToPixels(BatteryWidthTwips),
                         bottomPixels - topPixels);
    shpRSOC->show();
}

void MainReadings::SetDirection(const std::string& caption) {
    SetLabelText(lblDirection, caption);
}

void MainReadings::ShowCurrent(bool voltages, bool temperature, bool counters) {
    for (QLabel* label : {lblRawVltg, lblOfstVltg, lblCorrFactor, lblVltg})
        MarkCurrent(label, voltages);
    MarkCurrent(lblTemperature, temperature);
    for (QLabel* label : lblMeter) {
        if (label)
            MarkCurrent(label, counters && (label != lblMeter[4] || temperature));
    }
}

void MainReadings::MarkCurrent(QLabel* label, bool current) {
    const auto normal = m_currentText.try_emplace(label, label->palette().color(QPalette::WindowText)).first;
    SetColor(label, QPalette::WindowText, current ? normal->second : NotCurrentColor());
}

void MainReadings::SetTemperature(const std::string& caption) {
    // The value grows to the left from the "°C" label's right edge. In a face wider than the
    // design's it is set smaller rather than run into the "Temperature =" caption, and the "°C"
    // label takes the same size so that the two units still fall on one another.
    const QString text = QString::fromStdString(caption);
    const int leftLimit = lblGeneric[1]->geometry().right() + 2;
    const int frame = lblTemperature->width() - lblTemperature->contentsRect().width();
    const QSize room(lblTemperature->geometry().right() + 1 - leftLimit - frame - 2,
                     lblTemperature->contentsRect().height());
    const QFont font = FitFont(m_temperatureFont, text, room, Qt::AlignRight | Qt::AlignVCenter);
    lblTemperature->setFont(font);
    lblGeneric[5]->setFont(font);
    SetLabelText(lblTemperature, text);
}

void MainReadings::SetStat(bool visible, const std::string& caption) {
    lblStat->setVisible(visible);
    SetLabelText(lblStat, caption);
}

} // namespace quorvel
