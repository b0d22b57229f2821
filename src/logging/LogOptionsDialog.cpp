#include "logging/LogOptionsDialog.h"

#include "logging/DataLog.h"
#include "logging/LogNames.h"
#include "logging/RoundedOutline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

namespace quorvel {
namespace {

constexpr const char* Caption = "Logging Options";
const QColor LightGrey(0xC0, 0xC0, 0xC0);

// The intervals on offer, in seconds.
const QStringList Intervals{"5", "10", "15", "20", "30", "60"};

// The dialog's places in twips.
constexpr int WidthTwips = 6045;
constexpr int HeightTwips = 2970;

struct TextPlace {
    const char* name;
    const char* caption;
    int leftTwips;
    int topTwips;
};
constexpr TextPlace RegistersLabel{"Label1", "Registers to Log", 480, 360};
constexpr TextPlace IntervalLabel{"Label2", "Logging Interval (sec)", 360, 2160};

constexpr TwipsRect OutlinePlace{360, 600, 3855, 1335};
// chkLog(i) sits in column i / 3 and row i % 3.
constexpr int CheckColumnsTwips[] = {480, 1680, 3000};
constexpr int CheckRowsTwips[] = {720, 1080, 1440};
constexpr int CheckWidthTwips = 1155;
// Inside the frame line, clear of it.
constexpr int FrameRightTwips = OutlinePlace.left + OutlinePlace.width - 45;

// The list's height is its own.
constexpr TwipsRect IntervalListPlace{360, 2400, 1695, 0};
// "Also write CSV" beside the list, where the dialog had room to spare; its size is its own.
constexpr int CsvBoxLeftTwips = 2400;
constexpr int CsvBoxTopTwips = 2430;
constexpr const char* CsvCaption = "Also write CSV";

struct ButtonPlace {
    const char* name;
    const char* caption;
    TwipsRect at;
};
constexpr ButtonPlace OkButton{"cmdOK", "OK", {4680, 600, 975, 495}};
constexpr ButtonPlace CancelButton{"cmdCancel", "Cancel", {4680, 1320, 975, 495}};

void AddLabel(QWidget* dialog, const Twips& twips, const TextPlace& place) {
    auto* label = new QLabel(QString::fromLatin1(place.caption), dialog);
    label->setObjectName(QString::fromLatin1(place.name));
    label->move(twips.Point(place.leftTwips, place.topTwips));
    label->adjustSize();
}

QCheckBox* AddLogBox(QWidget* dialog, const Twips& twips, int index) {
    auto* box = new QCheckBox(QString::fromLatin1(LogNames[static_cast<std::size_t>(index)]), dialog);
    box->setObjectName(QStringLiteral("chkLog%1").arg(index));
    box->setAutoFillBackground(true);
    const int column = index / 3;
    const int leftTwips = CheckColumnsTwips[column];
    // Wide enough for its caption, but never into the next column (or out of the frame).
    const int roomTwips = (column < 2 ? CheckColumnsTwips[column + 1] : FrameRightTwips) - leftTwips;
    const int width =
        std::clamp(box->sizeHint().width(), twips.ToPixels(CheckWidthTwips), twips.ToPixels(roomTwips));
    box->setGeometry(
        QRect(twips.Point(leftTwips, CheckRowsTwips[index % 3]), QSize(width, box->sizeHint().height())));
    return box;
}

QPushButton* AddButton(QWidget* dialog, const Twips& twips, const ButtonPlace& place) {
    auto* button = new QPushButton(QString::fromLatin1(place.caption), dialog);
    button->setObjectName(QString::fromLatin1(place.name));
    button->setGeometry(twips.Rect(place.at));
    return button;
}

} // namespace

LogOptionsDialog::LogOptionsDialog(const ProgramValues& values, QWidget* parent, const Twips& twips)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_values(values), m_twips(twips) {
    SetUpWindow();
    // In this order: the outline lies beneath the check boxes, and the keyboard goes from the
    // boxes to the list and the buttons.
    AddLabel(this, m_twips, RegistersLabel);
    auto* shape1 = new RoundedOutline(Qt::red, this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(m_twips.Rect(OutlinePlace));
    for (int i = 0; i < static_cast<int>(m_chkLog.size()); ++i)
        m_chkLog[static_cast<std::size_t>(i)] = AddLogBox(this, m_twips, i);
    AddLabel(this, m_twips, IntervalLabel);
    m_cboLog = new QComboBox(this);
    m_cboLog->setObjectName(QStringLiteral("cboLog"));
    m_cboLog->setEditable(false);
    m_cboLog->setGeometry(
        QRect(m_twips.Point(IntervalListPlace.left, IntervalListPlace.top),
              QSize(m_twips.ToPixels(IntervalListPlace.width), m_cboLog->sizeHint().height())));
    m_chkCsv = new QCheckBox(QString::fromLatin1(CsvCaption), this);
    m_chkCsv->setObjectName(QStringLiteral("chkCsv"));
    m_chkCsv->setAutoFillBackground(true);
    m_chkCsv->move(m_twips.Point(CsvBoxLeftTwips, CsvBoxTopTwips));
    m_chkCsv->adjustSize();
    m_cmdOK = AddButton(this, m_twips, OkButton);
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &LogOptionsDialog::CmdOkClick);
    // Esc and the close box end in reject() as well.
    m_cmdCancel = AddButton(this, m_twips, CancelButton);
    connect(m_cmdCancel, &QPushButton::clicked, this, &LogOptionsDialog::CmdCancelClick);

    Load();
}

void LogOptionsDialog::SetUpWindow() {
    setObjectName(QStringLiteral("frmLogOptions"));
    setWindowTitle(QString::fromLatin1(Caption));
    setFixedSize(m_twips.Size(WidthTwips, HeightTwips));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, LightGrey);
    grey.setColor(QPalette::Button, LightGrey);
    setPalette(grey);
    setAutoFillBackground(true);
    // The twip layout was drawn for an 8-point dialog font; larger default fonts would push
    // "MODE/WOE" into the next column.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.0);
    setFont(dialogFont);
}

void LogOptionsDialog::Load() {
    m_cboLog->clear();
    m_cboLog->addItems(Intervals);
    // Compared as numbers, so "10" and "10.0" from the settings file both select "10"; any
    // other interval leaves the list without a selection.
    bool numeric = false;
    const double rate = QString::fromLocal8Bit(m_values.LogRate).trimmed().toDouble(&numeric);
    m_cboLog->setCurrentIndex(-1);
    for (int i = 0; numeric && i < Intervals.size(); ++i) {
        if (Intervals[i].toDouble() == rate) {
            m_cboLog->setCurrentIndex(i);
            break;
        }
    }
    for (std::size_t i = 0; i < m_chkLog.size(); ++i)
        m_chkLog[i]->setChecked(LogListSelects(m_values.LogRegisterList, LogNames[i]));
    m_chkCsv->setChecked(m_values.WriteCsv);
}

void LogOptionsDialog::CmdOkClick() {
    accept();
}

LogOptionsChoice LogOptionsDialog::Choice() const {
    LogOptionsChoice choice;
    for (std::size_t i = 0; i < m_chkLog.size(); ++i)
        choice.logged[i] = m_chkLog[i]->isChecked();
    // With no interval chosen this is the empty text.
    choice.logRate = m_cboLog->currentText().toLocal8Bit().toStdString();
    choice.writeCsv = m_chkCsv->isChecked();
    return choice;
}

void LogOptionsDialog::CmdCancelClick() {
    reject();
}

void LogOptionsDialog::ShowForm() {
    move(m_twips.Point(4000, 2000));
    exec();
}

std::optional<LogOptionsChoice> ShowLogOptions(const ProgramValues& values, QWidget* parent) {
    LogOptionsDialog dialog(values, parent, Twips::ForPrimaryScreen());
    dialog.ShowForm();
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

} // namespace quorvel
