#include "AppFixture.h"
#include "VersionInfo.h"
#include "app/Help.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>

namespace quorvel::test {
namespace {

class AboutBoxTest : public AppFixture {
protected:
    QString Text(const char* name) const {
        return about->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    void CreateExecutable(const QDateTime& modified) const {
        QFile file(QString::fromStdString(folder + "/quorvel"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("binary");
        file.close(); // a pending write would move the date again
        // The file is opened again because QFile::setFileTime works only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

TEST_F(AboutBoxTest, TextsComeFromTheVersionInformationAndTheExecutableDate) {
    CreateExecutable(QDateTime(QDate(2024, 3, 7), QTime(23, 30)));
    Start();
    EXPECT_EQ(about->windowTitle(), "About Quorvel Monitor");
    EXPECT_EQ(Text("Description"), "Quorvel Battery Monitor Evaluation Software");
    EXPECT_EQ(Text("RevisionLabel"), "Version 1.6.0");
    // The date is shown as month/day/year.
    EXPECT_EQ(Text("UpdateDate"), "Last Updated 03/07/2024");
    EXPECT_EQ(Text("badpathlabel"), "");
    EXPECT_EQ(Text("lblLegal").replace(u'\n', u' '), version::LegalNotice);
    EXPECT_EQ(Text("comments"), version::Comments);

    // Computed once: a later showing keeps the first texts.
    CreateExecutable(QDateTime(QDate(2025, 1, 2), QTime(12, 0)));
    about->show();
    EXPECT_EQ(Text("UpdateDate"), "Last Updated 03/07/2024");
    about->hide();
}

TEST_F(AboutBoxTest, UnreadableExecutableDateOnlyCostsTheDateLine) {
    Start();
    // With no executable in the folder, the date line falls back to a fixed date and badpathlabel
    // carries the system's error text, while the other texts stay as usual.
    EXPECT_EQ(Text("UpdateDate"), "Last Updated 12/30/1899");
    EXPECT_EQ(Text("badpathlabel"), "No such file or directory");
    EXPECT_EQ(Text("RevisionLabel"), "Version 1.6.0");
}

TEST_F(AboutBoxTest, FixedSizeWhiteWindowWithTheDesignedPlaces) {
    Start();
    EXPECT_EQ(about->frameGeometry().size(), QSize(415, 310)); // 6225 x 4650 twips
    // Neither a minimize nor a maximize button is offered.
    EXPECT_FALSE(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::white));
    const std::vector<std::pair<const char*, QRect>> places{
        {"Image1", QRect(7, 0, 32, 32)},          {"Image2", QRect(112, 0, 181, 32)},
        {"AboutOK", QRect(160, 104, 85, 100)},    {"Description", QRect(7, 48, 400, 32)},
        {"RevisionLabel", QRect(7, 80, 400, 24)}, {"UpdateDate", QRect(7, 216, 400, 24)},
    };
    // Every named child must sit at its fixed geometry; the name is streamed so that a failure
    // says which widget moved.
    for (const auto& [name, rect] : places)
        EXPECT_EQ(about->findChild<QWidget*>(QString::fromLatin1(name))->geometry(), rect) << name;
}

// A notice too long for one line breaks between its sentences, each line fitting the label, so
// that no sentence is torn ("All rights / reserved.").
TEST_F(AboutBoxTest, TheLegalNoticeBreaksOnlyBetweenSentences) {
    Start();
    const auto* legal = about->findChild<QLabel*>(QStringLiteral("lblLegal"));
    const QFontMetrics metrics(legal->font());
    const QStringList lines = legal->text().split(u'\n');
    // The test only means something if the notice is wider than the label, so it fails rather than
    // passing trivially.
    ASSERT_GT(metrics.horizontalAdvance(QString::fromUtf8(version::LegalNotice)),
              legal->contentsRect().width())
        << "the notice fits one line: this case tests nothing";
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), legal->contentsRect().width()) << line.toStdString();
        // Every line ending in a full stop shows the breaks fall only between sentences.
        EXPECT_TRUE(line.endsWith(u'.')) << line.toStdString();
    }
    // All the lines together must also fit the label's height.
    EXPECT_LE(metrics.lineSpacing() * lines.size(), legal->contentsRect().height());
}

TEST(HelpPathTest, HelpFileAndExecutableSitInTheProgramFolder) {
    EXPECT_EQ(HelpFilePath("/opt/quorvel"), "/opt/quorvel/Quorvelhelp.txt");
    // The root folder must not give a doubled slash.
    EXPECT_EQ(HelpFilePath("/"), "/Quorvelhelp.txt");
    EXPECT_EQ(ExecutablePath("/opt/quorvel", "quorvel"), "/opt/quorvel/quorvel");
    EXPECT_EQ(ExecutablePath("/", "quorvel"), "/quorvel");
}

} // namespace
} // namespace quorvel::test
