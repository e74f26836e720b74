/*
 * Gives each set-up dialog test its own program folder, settings file and scripted prompts, and
 * records the dialog's calls on its graph-axes and header targets. SetUp fixes the default locale
 * and creates the settings file and data folder under a fresh temporary root. TearDown restores
 * the C locale. Tests write the lists and configuration files in their CRLF layout and call Open
 * to get a dialog that has already loaded from these stores. They then inspect its widgets, the
 * prompts, the recorded events and the file tree.
 */
#pragma once

// A program folder in a temporary directory, a settings store of the test's own, scripted
// answers to the dialog's questions and a record of what OK updated outside the dialog.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "files/setup_dialog.h"
#include "support/scripted_prompts.h"

namespace tavrix::test {

struct AxisUpdate {
    int graph;
    int axis;
    double minimum;
    double maximum;
    bool operator==(const AxisUpdate&) const = default;
};

// One object serves as both targets, so events holds calls of both kinds in the order they
// happened, and ApplyAxisRange always reports success.
class RecordingTargets final : public GraphAxes, public HeaderView {
  public:
    bool ApplyAxisRange(int graph, int axis, double minimum, double maximum) override {
        axisUpdates.push_back({graph, axis, minimum, maximum});
        events.push_back("ApplyAxisRange");
        return true;
    }
    void RefreshHeader() override { events.push_back("RefreshHeader"); }

    std::vector<AxisUpdate> axisUpdates;
    std::vector<std::string> events;
};

class SetupFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Fixing the default locale keeps locale-dependent formatting the same on any machine;
        // TearDown sets it back to C so later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The settings store is an INI file inside this test's temporary root, so no test reads or
        // changes another's settings.
        settings = std::make_unique<QSettings>(root.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString Folder() const { return root.filePath(QStringLiteral("data")); }
    QString InData(const QString& relative) const { return Folder() + '/' + relative; }

    SetupServices Services() { return {state, test, *settings, prompts, targets, targets}; }

    std::unique_ptr<Frm_utente> Open() {
        auto dialog = std::make_unique<Frm_utente>(Services());
        // Loading happens here, so any message raised while reading the stores is already in
        // prompts when Open returns.
        dialog->LoadFromStores();
        return dialog;
    }

    // Writes bytes as they are, CR LF and all.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A lists file from one list of entries per stored row (0, 2, 3, 4, 5, 6, 7, 8).
    void WriteLists(const std::vector<QStringList>& rows) {
        QByteArray text = " 8 \r\n";
        for (const QStringList& entries : rows) {
            // Each row starts with its entry count minus one, so an empty row writes "-1 " and
            // {"60", "80"} writes " 1 ", then 60 and 80 on lines of their own; the second row
            // fills the load list.
            text += (entries.isEmpty() ? QByteArray("-1 ")
                                       : " " + QByteArray::number(entries.size() - 1) + " ") +
                    "\r\n";
            for (const QString& e : entries)
                text += e.toLatin1() + "\r\n";
        }
        WriteFile(InData(QStringLiteral("ini/mazo.ini")), text);
    }

    void WriteConfig(const QString& team, const QString& athlete, const ListPositions& pos,
                     const QString& athleteDir) {
        QByteArray text = "mazo_cfg\r\n";
        // Each position goes on its own line, with a leading space unless it is negative: 3
        // becomes " 3 " and -1 becomes "-1 ".
        for (auto p : pos)
            text +=
                (p < 0 ? QByteArray::number(p) + " " : " " + QByteArray::number(p) + " ") + "\r\n";
        text += athleteDir.toLocal8Bit() + "\r\n";
        WriteFile(InData(team + '/' + athlete + '/' + athlete + ".cfg"), text);
    }

    static QStringList Entries(const QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    // Every path under the temporary root, to show that nothing appeared where it should not.
    QStringList Tree() const {
        QStringList out;
        QDir dir(root.path());
        // Hidden and system entries are listed too, and links are listed but not descended into,
        // so a link's target is not walked.
        std::function<void(const QString&)> walk = [&](const QString& path) {
            const QDir d(path);
            for (const QFileInfo& info : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System)) {
                out << dir.relativeFilePath(info.filePath());
                if (info.isDir() && !info.isSymLink())
                    walk(info.filePath());
            }
        };
        walk(root.path());
        // Sorted so that two snapshots compare equal whatever order the directory listing returns.
        out.sort();
        return out;
    }

    QTemporaryDir root;
    std::unique_ptr<QSettings> settings;
    SetupState state{root.filePath(QStringLiteral("data"))};  // root is made first
    TestParameters test;
    ScriptedPrompts prompts;
    RecordingTargets targets;
};

}  // namespace tavrix::test
