#include "core/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

void put(const QString& folder, const QString& name, const QByteArray& text = "x")
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Three folders standing for the copy beside the program, the user's and
// the installed one.
class FileFoldersTest : public ::testing::Test {
protected:
    FileFolders folders(bool besideWritable) const
    {
        FileFolders f;
        f.beside = dir_.filePath("beside");
        f.besideWritable = besideWritable;
        f.user = dir_.filePath("user");
        f.installed = {dir_.filePath("installed"), dir_.filePath("installed2")};
        return f;
    }
    QString path(const QString& folder, const QString& name = "IOHazerin.fr3") const
    {
        return QDir(dir_.filePath(folder)).filePath(name);
    }

    QTemporaryDir dir_;
};

TEST_F(FileFoldersTest, FindsTheFirstCopyInTheOrderOfTheFolders)
{
    struct Case {
        QStringList holding;
        bool besideWritable;
        QString found; // empty: none
    };
    const QList<Case> cases = {
        {{"beside", "user", "installed"}, true, "beside"},
        {{"user", "installed"}, true, "user"},
        {{"installed", "installed2"}, true, "installed"},
        {{"installed2"}, true, "installed2"},
        // A read-only copy beside the program is looked in after the user's.
        {{"beside", "user", "installed"}, false, "user"},
        {{"beside", "installed"}, false, "beside"},
        {{}, true, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir fresh;
        dir_.swap(fresh);
        for (const QString& folder : c.holding)
            put(dir_.filePath(folder), "IOHazerin.fr3");
        const QString expected = c.found.isEmpty() ? QString() : path(c.found);
        EXPECT_EQ(folders(c.besideWritable).find("IOHazerin.fr3"), expected)
            << c.holding.join(',').toStdString() << " writable " << c.besideWritable;
    }
}

TEST_F(FileFoldersTest, EditsAreSavedInTheUsersFolderNeverOverAnInstalledCopy)
{
    struct Case {
        QString readFrom;
        bool besideWritable;
        QString savedIn;
    };
    const QList<Case> cases = {
        {"installed", true, "beside"}, // a portable copy keeps its edits beside it
        {"installed", false, "user"}, {"installed2", false, "user"}, {"beside", false, "user"},
        {"beside", true, "beside"}, {"user", false, "user"},
        {"elsewhere", false, "elsewhere"}, // a file the user picked stays where it is
    };
    for (const Case& c : cases) {
        const FileFolders f = folders(c.besideWritable);
        const QString saved = f.savePath(path(c.readFrom));
        EXPECT_EQ(saved, path(c.savedIn)) << c.readFrom.toStdString();
        // What was saved is what is found next time.
        if (c.readFrom != "elsewhere") {
            EXPECT_EQ(QFileInfo(saved).absolutePath(), f.searchOrder().constFirst())
                << c.readFrom.toStdString();
        }
    }
}

TEST_F(FileFoldersTest, WithoutACopyBesideTheProgramTheUsersFolderComesFirst)
{
    FileFolders f = folders(false);
    f.beside.clear();
    EXPECT_EQ(f.searchOrder(), QStringList({f.user, f.installed[0], f.installed[1]}));
    EXPECT_EQ(f.saveFolder(), f.user);
    EXPECT_EQ(f.savePath(path("installed")), path("user"));
}

// The folders of the running program: its own folder, this user's data
// folder, and the data folder of the prefix it is installed under
// (bin/../share/qelvan).
TEST(ProgramDataFolders, LooksBesideTheProgramThenInTheUsersThenInTheInstalledFolder)
{
    const QString sub = "FolderOrderProbe";
    const QString program = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(program + "/../share/qelvan/" + sub);
    const QString user = QDir(UserDataFolder()).filePath(sub);
    const QString beside = QDir(program).filePath(sub);
    const auto cleanUp = [&] {
        QDir(beside).removeRecursively();
        QDir(user).removeRecursively();
        QDir(installed).removeRecursively();
        QDir().rmpath(QFileInfo(installed).absolutePath());
    };
    cleanUp();

    put(installed, "a.fr3", "installed");
    EXPECT_EQ(ProgramDataFolders(sub).find("a.fr3"), QDir(installed).filePath("a.fr3"));
    // An edit of the installed copy goes to the user's folder, and is found first.
    EXPECT_EQ(
        ProgramDataFolders(sub).savePath(QDir(installed).filePath("a.fr3")), QDir(user).filePath("a.fr3"));
    put(user, "a.fr3", "user");
    EXPECT_EQ(ProgramDataFolders(sub).find("a.fr3"), QDir(user).filePath("a.fr3"));
    put(beside, "a.fr3", "beside");
    EXPECT_EQ(ProgramDataFolders(sub).find("a.fr3"), QDir(beside).filePath("a.fr3"));
    EXPECT_EQ(ProgramDataFolders(sub).saveFolder(), beside);
    cleanUp();
}

} // namespace
} // namespace qelvan
