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

namespace quorvel {

namespace {

constexpr int BatteryLeftTwips = 5620;
constexpr int BatteryTopTwips = 985;
constexpr int BatteryWidthTwips = 375;
constexpr int BatteryHeightTwips = 510;
constexpr int LabelHeightTwips = 255;

const QColor BlockerColor(255, 255, 192);
const QColor BatteryColor(64, 64, 64);
const QColor MeterBackColor(224, 224, 224);
const QColor DirectionColor(64, 64, 64);
const QColor ScanBoxColor(128, 128, 128);
const QColor ScanCaptionColor(224, 224, 224);

struct Placement {
    int left, top, width, height;
};

QLabel* MakeLabel(QWidget* form, const Twips& twips, const QString& name, const QString& text,
                  const QFont& font, Placement at,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(form);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setGeometry(twips.Rect(at.left, at.top, at.width, at.height));
    SetLabelText(label, text);
    return label;
}

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

MainReadings::MainReadings(QWidget* form, const Twips& twips) : m_form(form), m_twips(twips) {
    const QFont plain = LayoutFont("MS Sans Serif", 8.25);
    const QFont meterFont = LayoutFont("Comic Sans MS", 9.75);
    const QFont bigComic = LayoutFont("Comic Sans MS", 12);

    // Battery symbol: the hatched background, the RSOC bar above it (hidden until the first update).
    shpBattBkgnd = new ShapeWidget(form, BatteryColor, Qt::DiagCrossPattern);
    shpBattBkgnd->setObjectName("shpBattBkgnd");
    shpBattBkgnd->setGeometry(
        m_twips.Rect(BatteryLeftTwips, BatteryTopTwips, BatteryWidthTwips, BatteryHeightTwips));
    shpRSOC = new ShapeWidget(form, Qt::red, Qt::SolidPattern);
    shpRSOC->setObjectName("shpRSOC");
    shpRSOC->SetBorderVisible(false);
    shpRSOC->setGeometry(m_twips.Rect(BatteryLeftTwips, GaugeMeters::BarBottomTwips, BatteryWidthTwips, 0));
    shpRSOC->hide();
    lblStat = MakeLabel(form, m_twips, "lblStat", QString(), plain, {4920, 1125, 615, LabelHeightTwips});

    // The meter group: captions and values in two columns, under the blocker panels.
    static constexpr std::array<const char*, 8> meterCaptions{
        "Rem Cap ", "RSOC", "Operate", "Standby", "Temp", "Batt. Vltg", "Current", "Avg Curr"};
    for (int i = 0; i < 8; ++i) {
        const int column = i / 4;
        const int top = 900 + 300 * (i % 4);
        const int captionLeft = column == 0 ? 6120 : 8340;
        const int valueLeft = column == 0 ? 7080 : 9420;
        const auto index = static_cast<std::size_t>(i);
        lblMeterLabel[index] = MakeLabel(form, m_twips, QStringLiteral("lblMeterLabel%1").arg(i),
                                         meterCaptions[index], meterFont, {captionLeft, top, 900, 285});
        if (i == 3)
            continue; // "Standby" has no value
        QLabel* value = MakeLabel(form, m_twips, QStringLiteral("lblMeter%1").arg(i), QString(), meterFont,
                                  {valueLeft, top, 1200, 285});
        value->setFrameShape(QFrame::Box);
        value->setAutoFillBackground(true);
        SetColor(value, QPalette::Window, MeterBackColor);
        lblMeter[index] = value;
    }
    // Shown: the values of capacity, RSOC and operating time and every caption but "Batt. Vltg",
    // "Current" and "Avg Curr"; hidden labels are still written.
    for (int i : {4, 5, 6, 7})
        lblMeter[static_cast<std::size_t>(i)]->hide();
    for (int i : {5, 6, 7})
        lblMeterLabel[static_cast<std::size_t>(i)]->hide();

    static constexpr std::array<Placement, 3> blockers{
        {{6120, 840, 2415, 1335}, {9000, 840, 615, 1335}, {8160, 960, 1095, 1095}}};
    for (int i = 0; i < 3; ++i) {
        auto* blocker = new ShapeWidget(form, BlockerColor, Qt::SolidPattern);
        blocker->setObjectName(QStringLiteral("shpBlocker%1").arg(i));
        const Placement& at = blockers[static_cast<std::size_t>(i)];
        blocker->setGeometry(m_twips.Rect(at.left, at.top, at.width, at.height));
        blocker->hide();
        shpBlocker[static_cast<std::size_t>(i)] = blocker;
    }

    // The voltage readings: caption, right-aligned value, "mV".
    static constexpr std::array<std::pair<int, const char*>, 4> captions{
        {{6, "Raw Voltage:"}, {2, "Offset Voltage:"}, {3, "Gain Correction:"}, {4, "Corrected Voltage:"}}};
    static constexpr std::array<const char*, 4> valueNames{"lblRawVltg", "lblOfstVltg", "lblCorrFactor",
                                                           "lblVltg"};
    std::array<QLabel*, 4> values{};
    for (int i = 0; i < 4; ++i) {
        const int top = 1080 + 240 * i;
        const auto index = static_cast<std::size_t>(i);
        const int generic = captions[index].first;
        lblGeneric[static_cast<std::size_t>(generic)] =
            MakeLabel(form, m_twips, QStringLiteral("lblGeneric%1").arg(generic), captions[index].second,
                      plain, {6720, top, 1455, LabelHeightTwips});
        values[index] = MakeLabel(form, m_twips, valueNames[index], QString(), plain,
                                  {8280, top, 685, LabelHeightTwips}, Qt::AlignRight | Qt::AlignVCenter);
        values[index]->setFrameShape(QFrame::Box);
        lblVoltUnit[index] = MakeLabel(form, m_twips, QStringLiteral("lblVoltUnit%1").arg(i), "mV", plain,
                                       {9000, top, 375, LabelHeightTwips});
    }
    lblRawVltg = values[0];
    lblOfstVltg = values[1];
    lblCorrFactor = values[2];
    lblVltg = values[3];

    lblextra2 = MakeLabel(form, m_twips, "lblextra2", QString(), bigComic, {9720, 1320, 1455, 375});
    SetColor(lblextra2, QPalette::WindowText, DirectionColor);

    // A substitute face may be wider than the design's: the caption keeps to its own box, so the
    // value beside it never runs into it.
    const QString temperatureCaption = QStringLiteral("Temperature =");
    m_temperatureFont = plain;
    lblGeneric[1] = MakeLabel(form, m_twips, "lblGeneric1", temperatureCaption,
                              FitFont(plain, temperatureCaption, m_twips.Size(1095, LabelHeightTwips),
                                      Qt::AlignLeft | Qt::AlignVCenter),
                              {5760, 2280, 1095, LabelHeightTwips});
    // The temperature caption ends in four blanks and "°C"; right-aligned to the same edge as the
    // "°C" label beside it, its unit falls exactly on that label's and the two read as one.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    lblTemperature = MakeLabel(form, m_twips, "lblTemperature", QString(), plain,
                               {6960, 2280, 7815 - 6960, LabelHeightTwips}, right);
    lblTemperature->setFrameShape(QFrame::Box);
    lblGeneric[5] = MakeLabel(form, m_twips, "lblGeneric5", QString::fromUtf8("\u00B0C"), plain,
                              {7560, 2280, 7815 - 7560, LabelHeightTwips}, right);

    cmdSleep = new QPushButton(QStringLiteral("Sleep"), form);
    cmdSleep->setObjectName("cmdSleep");
    cmdSleep->setGeometry(m_twips.Rect(360, 6480, 615, 375));
    FitButtonCaption(cmdSleep, plain);

    // The box alone is shown; the word "Scan" is the label beside it.
    chkScan = new QCheckBox(form);
    chkScan->setObjectName("chkScan");
    chkScan->setAccessibleName(QStringLiteral("Scan"));
    chkScan->setAutoFillBackground(true);
    SetColor(chkScan, QPalette::Window, ScanBoxColor);
    const QSize box = m_twips.Size(200, 200).expandedTo(chkScan->minimumSizeHint());
    chkScan->setGeometry(QRect(m_twips.Point(360, 6960), box));

    lblScan = new ClickLabel(form);
    lblScan->setObjectName("lblScan");
    lblScan->setFont(bigComic);
    lblScan->setAlignment(Qt::AlignCenter);
    SetColor(lblScan, QPalette::WindowText, ScanCaptionColor);
    lblScan->setGeometry(m_twips.Rect(600, 6870, 735, 375));
    SetLabelText(lblScan, QStringLiteral("Scan"));

    StackInOrder();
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
    for (QWidget* widget : std::initializer_list<QWidget*>{lblextra2, lblGeneric[1], lblTemperature,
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
    SetLabelText(lblextra2, caption);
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
