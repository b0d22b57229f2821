#include "logging/FrmLogOptions.h"

#include "logging/DataLog.h"
#include "logging/LogNames.h"
#include "logging/RoundedOutline.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

namespace quorvel {
namespace {

constexpr const char* Caption = "Logging Options";
constexpr const char* Section = "Logging";
constexpr const char* LogRateKey = "Log Rate";
const QColor LightGrey(0xC0, 0xC0, 0xC0);

// The intervals on offer, in seconds.
const QStringList Intervals{"5", "10", "15", "20", "30", "60"};

// chkLog(i) sits in column i / 3 and row i % 3.
constexpr int CheckColumnsTwips[] = {480, 1680, 3000};
constexpr int CheckRowsTwips[] = {720, 1080, 1440};
constexpr int CheckWidthTwips = 1155;
// Inside the frame line, clear of it.
constexpr int FrameRightTwips = 360 + 3855 - 45;

} // namespace

FrmLogOptions::FrmLogOptions(ProgramValues& values, QWidget* parent, const Twips& twips)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_values(values), m_twips(twips) {
    setObjectName(QStringLiteral("frmLogOptions"));
    setWindowTitle(QString::fromLatin1(Caption));
    setFixedSize(m_twips.Size(6045, 2970));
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

    auto* label1 = new QLabel(QStringLiteral("Registers to Log"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(m_twips.Point(480, 360));
    label1->adjustSize();

    // Created before the check boxes so that it lies beneath them.
    auto* shape1 = new RoundedOutline(Qt::red, this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(m_twips.Rect(360, 600, 3855, 1335));

    for (int i = 0; i < static_cast<int>(m_chkLog.size()); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(LogNames[static_cast<std::size_t>(i)]), this);
        box->setObjectName(QStringLiteral("chkLog%1").arg(i));
        box->setAutoFillBackground(true);
        const int column = i / 3;
        const int leftTwips = CheckColumnsTwips[column];
        // Wide enough for its caption, but never into the next column (or out of the frame).
        const int roomTwips = (column < 2 ? CheckColumnsTwips[column + 1] : FrameRightTwips) - leftTwips;
        const int width = std::clamp(box->sizeHint().width(), m_twips.ToPixels(CheckWidthTwips),
                                     m_twips.ToPixels(roomTwips));
        box->setGeometry(
            QRect(m_twips.Point(leftTwips, CheckRowsTwips[i % 3]), QSize(width, box->sizeHint().height())));
        m_chkLog[static_cast<std::size_t>(i)] = box;
    }

    auto* label2 = new QLabel(QStringLiteral("Logging Interval (sec)"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->move(m_twips.Point(360, 2160));
    label2->adjustSize();

    m_cboLog = new QComboBox(this);
    m_cboLog->setObjectName(QStringLiteral("cboLog"));
    m_cboLog->setEditable(false);
    m_cboLog->setGeometry(
        QRect(m_twips.Point(360, 2400), QSize(m_twips.ToPixels(1695), m_cboLog->sizeHint().height())));

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(m_twips.Rect(4680, 600, 975, 495));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &FrmLogOptions::CmdOkClick);

    // Esc and the close box end in reject() as well.
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(m_twips.Rect(4680, 1320, 975, 495));
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmLogOptions::CmdCancelClick);

    Load();
}

void FrmLogOptions::Load() {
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
}

void FrmLogOptions::CmdOkClick() {
    std::string list;
    for (std::size_t i = 0; i < m_chkLog.size(); ++i) {
        const std::string name(LogNames[i]);
        const bool checked = m_chkLog[i]->isChecked();
        if (checked)
            list += LogListEntry(name);
        profile::WriteString(Section, name.c_str(), checked ? "True" : "False", m_values.IniFileName);
    }
    m_values.LogRegisterList = list;

    const QString interval = m_cboLog->currentText();
    // LogRate keeps the text stored, as it does when read at start-up: with no interval chosen that
    // is the empty text (a zero interval, which no log accepts), and a log refused for it quotes
    // what the settings file holds.
    const QByteArray stored = interval.toLocal8Bit();
    m_values.LogRate = stored.toStdString();
    profile::WriteString(Section, LogRateKey, stored.constData(), m_values.IniFileName);
    accept();
}

void FrmLogOptions::CmdCancelClick() {
    reject();
}

void FrmLogOptions::ShowForm() {
    move(m_twips.Point(4000, 2000));
    exec();
}

void ShowLogOptions(ProgramValues& values, QWidget* parent) {
    FrmLogOptions dialog(values, parent, Twips::ForPrimaryScreen());
    dialog.ShowForm();
}

} // namespace quorvel
