/*
 * Builds the About box, which is used both as the start-up splash and as the Help menu's About
 * dialog. The constructor places the pictures and labels at fixed twip positions, which m_twips
 * converts to pixels. The texts are filled in only when the box is first shown, because Load runs
 * from showEvent. The update date comes from stat on the executable. The legal and comment texts
 * are broken between sentences to fit their label's width before they are set.
 */
#include "app/AboutBox.h"

#include "VersionInfo.h"
#include "app/SvgImage.h"
#include "app/WindowGeometry.h"
#include "platform/Fonts.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorvel {

namespace {

// Design sizes are in twips, and m_twips converts them to pixels wherever a widget is placed.
constexpr int FormWidthTwips = 6225;
constexpr int FormHeightTwips = 4650;
constexpr int LabelLeftTwips = 110;
// Each label has the same margin on both sides, so it is centred: 6225 - 2 * 110 = 6005 twips
// wide.
constexpr int LabelWidthTwips = FormWidthTwips - 2 * LabelLeftTwips;
constexpr const char* DateFormat = "MM/dd/yyyy";
// The date a date variable holds before anything is assigned to it.
const QDate ZeroDate(1899, 12, 30);

// The text with line breaks between its sentences when it needs more than one line, so that no
// sentence that fits on a line is torn across two; a sentence longer than a line is left to the
// label's word wrap.
QString BreakBetweenSentences(const QString& text, const QFontMetrics& metrics, int width) {
    // Text that fits on one line is returned unchanged, so it gets no line break.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QStringList sentences;
    qsizetype start = 0;
    // Splits only at ". ", so a full stop at the very end or one followed by a line break does not
    // split. For example, "A. B. C" becomes the sentences "A.", "B." and "C".
    for (qsizetype end = text.indexOf(QStringLiteral(". ")); end >= 0;
         end = text.indexOf(QStringLiteral(". "), end + 1)) {
        // The piece keeps its full stop and leaves out the space; start then skips both
        // characters.
        sentences << text.mid(start, end + 1 - start);
        start = end + 2;
    }
    // Adds whatever follows the last ". ". With no ". " at all, the whole text is one sentence.
    sentences << text.mid(start);
    QStringList lines;
    for (const QString& sentence : sentences) {
        // Packs sentences greedily: a sentence joins the previous line if the line still fits. For
        // example, if "A. B." fits but "A. B. C" does not, the result is "A. B." on one line and
        // "C" on the next.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + u' ' + sentence) <= width)
            lines.back() += u' ' + sentence;
        else
            lines << sentence;
    }
    return lines.join(u'\n');
}

// Measures with the label's own font and current content width, so the label must already have its
// geometry when this is called.
void SetTextInSentences(QLabel* label, const char* utf8) {
    label->setText(BreakBetweenSentences(QString::fromUtf8(utf8), QFontMetrics(label->font()),
                                         label->contentsRect().width()));
}

} // namespace

// A failed stat gives the empty-date value and the system's error text; errno is read straight
// after the call, before anything else can change it.
ExecutableDate ReadExecutableDate(const std::string& executablePath) {
    struct stat info {};
    if (::stat(executablePath.c_str(), &info) != 0)
        return {ZeroDate, std::strerror(errno)};
    // The modification time is converted to a local date; an empty error string means the read
    // succeeded.
    return {QDateTime::fromSecsSinceEpoch(info.st_mtime).date(), {}};
}

// Adds a separator only when the folder lacks one, so "/opt/q" and "/opt/q/" both give "/opt/q/"
// followed by the base name.
std::string ExecutablePath(const std::string& programFolder, const std::string& executableBaseName) {
    std::string path = programFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += executableBaseName;
#ifdef Q_OS_WIN
    path += ".exe";
#endif
    return path;
}

AboutBox::AboutBox(Dialogs& dialogs, const Twips& twips, std::string executablePath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_twips(twips), m_executablePath(std::move(executablePath)) {
    setObjectName(QStringLiteral("frmAbout"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // The pictures are children of the dialog, so Qt deletes them together with it.
    auto* icon = new SvgImage(QStringLiteral(":/art/icon.svg"), this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setGeometry(m_twips.Rect(110, 0, 480, 480));
    auto* banner = new SvgImage(QStringLiteral(":/art/about-banner.svg"), this);
    banner->setObjectName(QStringLiteral("Image2"));
    banner->setGeometry(m_twips.Rect(1680, 0, 2715, 480));
    m_aboutOk = new SvgImage(QStringLiteral(":/art/about-ok.svg"), this);
    m_aboutOk->setObjectName(QStringLiteral("AboutOK"));
    m_aboutOk->setGeometry(m_twips.Rect(2400, 1560, 1280, 1500));
    m_aboutOk->setCursor(Qt::PointingHandCursor);
    // The OK button is a picture, so the click handler is attached to it directly.
    m_aboutOk->SetOnClick([this] { AboutOKClick(); });

    // A point size of 0 leaves the dialog's default font on that label.
    m_description = AddCentredLabel("Description", 720, 480, 12);
    m_revision = AddCentredLabel("RevisionLabel", 1200, 360, 12);
    m_updateDate = AddCentredLabel("UpdateDate", 3240, 360, 0);
    m_legal = AddCentredLabel("lblLegal", 3600, 480, 0);
    m_comments = AddCentredLabel("comments", 4080, FormHeightTwips - 4080, 0);
    // This label gets no size here; Load sizes it to fit the error text once that text is known.
    m_badPath = new QLabel(this);
    m_badPath->setObjectName(QStringLiteral("badpathlabel"));
    m_badPath->move(m_twips.Point(0, 1680));

    FixOuterSize(*this, m_twips.Size(FormWidthTwips, FormHeightTwips));
}

QLabel* AboutBox::AddCentredLabel(const char* name, int topTwips, int heightTwips, int pointSize) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(m_twips.Rect(LabelLeftTwips, topTwips, LabelWidthTwips, heightTwips));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    if (pointSize > 0)
        label->setFont(LayoutFont(QStringLiteral("MS Sans Serif"), pointSize));
    return label;
}

// Loads before the base class shows the window, so the box never appears with empty labels.
void AboutBox::showEvent(QShowEvent* event) {
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
    // Only now has the window manager put a frame round the window.
    FixOuterSize(*this, m_twips.Size(FormWidthTwips, FormHeightTwips));
}

// The flag is set first, so later showings keep the texts from the first one.
void AboutBox::Load() {
    m_loaded = true;
    setWindowTitle(QStringLiteral("About ") + QString::fromUtf8(version::ProductName));
    m_description->setText(QString::fromUtf8(version::FileDescription));
    m_revision->setText(
        QStringLiteral("Version %1.%2.%3").arg(version::Major).arg(version::Minor).arg(version::Revision));

    // A file date that cannot be read only costs the date line; the box still opens.
    const ExecutableDate executable = ReadExecutableDate(m_executablePath);
    // The error text is empty after a successful stat, so the label then shows nothing.
    m_badPath->setText(QString::fromStdString(executable.error));
    m_badPath->adjustSize();
    // The date is written as month/day/year.
    m_updateDate->setText(QStringLiteral("Last Updated ") +
                          executable.date.toString(QString::fromLatin1(DateFormat)));

    // Runs after the constructor has given these labels their width, which the sentence breaking
    // measures against.
    SetTextInSentences(m_legal, version::LegalNotice);
    SetTextInSentences(m_comments, version::Comments);
    // Centres the box only after the texts are set.
    CenterForm(*this);
}

// Hiding the dialog also ends the exec loop that ShowModal started.
void AboutBox::AboutOKClick() {
    m_dialogs.Beep();
    hide();
}

// create() gives the dialog its native window before exec, so a transient parent can be set. The
// owner's window handle is checked, because it may not exist yet.
void AboutBox::ShowModal(QWidget* owner) {
    setWindowModality(Qt::ApplicationModal);
    // Kept above the main window by the window manager, as a dialog of it.
    create();
    if (owner && owner->window()->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    exec();
}

} // namespace quorvel
