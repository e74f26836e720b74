/*
 * Records one set with no user present by driving the command panel the way a user would. Begin
 * applies the set-up, turns recording on and presses start. Then Watch runs every 100 ms: it ends
 * the set once enough rows are listed or none have come for a while, and fails with code 1 if
 * acquisition never started. End presses stop and waits for control to come to rest and for the
 * file writer to finish. Report then saves the window picture, prints the values and file names,
 * and emits finished.
 */
#include "application/unattended_set.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <algorithm>
#include <array>

#include "application/application.h"
#include "files/measurement_files.h"
#include "files/setup_dialog.h"
#include "files/setup_dialog_host.h"
#include "graphs/frm_grafici.h"

namespace tavrix {

namespace {

constexpr int kPollMs = 100;

}  // namespace

UnattendedSet::UnattendedSet(Application& app, UnattendedSetPlan plan, std::FILE* out)
    : app_(app), plan_(std::move(plan)), out_(out) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &UnattendedSet::Watch);
}

void UnattendedSet::Begin() {
    // The set-up exactly as a first start offers it.
    if (Frm_utente* setup = app_.SetupHost().ShowSetup())
        setup->ApplySetup();
    Frm_cmd& panel = app_.CommandPanel();
    // Clicked only when its value is off, so the set is recorded whatever state recording starts
    // in.
    if (!panel.Button_Memo()->value())
        panel.Button_Memo()->click();
    panel.Button_start()->click();
    // The stop comes once that many rows are listed; a lift ending meanwhile is listed too.
    std::fprintf(out_, "Recording a set until %d repetitions are listed...\n", plan_.repetitions);
    std::fflush(out_);
    sinceLastRow_.start();
    poll_.start();
}

void UnattendedSet::Watch() {
    // The start runs on the event loop: it has failed when control is back at rest without
    // the board streaming.
    if (!app_.State().Acquiring && app_.Control().State() == ControlState::Idle) {
        // Rows already listed mean the acquisition did run and stopped by itself, so the set is
        // ended and reported rather than failed.
        if (app_.GraphWindow().RowCount() > 0) {
            End();  // the link went away under the set: what came is kept
            return;
        }
        poll_.stop();
        std::fputs("The acquisition did not start: is the board there?\n", stderr);
        emit finished(1);
        return;
    }
    const int rows = app_.GraphWindow().RowCount();
    // Any change in the row count restarts the quiet clock.
    if (rows != rowsSeen_) {
        rowsSeen_ = rows;
        sinceLastRow_.restart();
    }
    // For example, with repetitions 5 and quietSeconds 10 the set ends at the fifth row or after
    // more than 10000 ms with no new row.
    if (rows >= plan_.repetitions || sinceLastRow_.elapsed() > plan_.quietSeconds * 1000LL)
        End();
}

void UnattendedSet::End() {
    poll_.stop();
    Frm_cmd& panel = app_.CommandPanel();
    // The stop writes the set's files; what they are is told once control is back at rest and
    // the writer's thread has written them.
    connect(&app_.Control(), &AcquisitionControl::stateChanged, this, [this](ControlState state) {
        if (state == ControlState::Idle)
            ReportOnceWritten();
    });
    // When start is already off and control is not yet idle, the later Idle change triggers the
    // report.
    if (panel.Button_start()->value())
        panel.Button_start()->click();
    else if (app_.Control().State() == ControlState::Idle)
        ReportOnceWritten();
}

void UnattendedSet::ReportOnceWritten() {
    if (reported_)
        return;
    // A busy writer defers the report to its next idle signal, once; reported_ keeps the
    // stateChanged and idle paths from reporting twice.
    if (app_.Files().Busy()) {
        connect(&app_.Files(), &MeasurementFilesWriter::idle, this,
                &UnattendedSet::ReportOnceWritten, Qt::SingleShotConnection);
        return;
    }
    reported_ = true;
    Report();
}

void UnattendedSet::Report() {
    Frm_main& window = app_.MainWindow();
    // Painted now so that the grab shows the final values.
    window.repaint();
    const bool saved = window.grab().save(plan_.screenshot);

    std::fputs(qPrintable(ValuesTable(app_.GraphWindow())), out_);
    const QString folder = app_.Files().DefaultFolder();
    std::fprintf(out_, "\nThe set's files, in %s:\n", qPrintable(folder));
    for (const QFileInfo& file :
         QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        std::fprintf(out_, "  %s\n", qPrintable(file.fileName()));
    if (saved)
        std::fprintf(out_, "The window: %s\n", qPrintable(plan_.screenshot));
    else
        std::fprintf(stderr, "The picture of the window could not be saved to %s\n",
                     qPrintable(plan_.screenshot));
    std::fflush(out_);
    // The result is success only when the picture was saved and at least one row was seen.
    emit finished(saved && rowsSeen_ > 0 ? 0 : 1);
}

QString UnattendedSet::ValuesTable(const Frm_grafici& graphs) {
    const auto& columns = ValueColumns();
    const std::vector<ValueRow> rows = graphs.ValueRows();
    // Each row must hold at least as many cells as there are columns, since both loops index by
    // column.
    std::array<qsizetype, kValueListColumns> widths{};
    QStringList titles;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        titles << QString::fromLatin1(columns[c].title);
        widths[c] = titles.back().size();
        for (const ValueRow& row : rows)
            widths[c] = std::max(widths[c], static_cast<qsizetype>(row[c].size()));
    }
    // Pads each cell to its column width plus two spaces and strips trailing spaces; for example,
    // a column titled "Rep" with cells "1" and "12" is 3 wide, so each of its cells takes 5
    // characters.
    auto line = [&](const QStringList& cells) {
        QString text;
        for (std::size_t c = 0; c < columns.size(); ++c)
            text += cells[static_cast<qsizetype>(c)].leftJustified(widths[c] + 2);
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QLatin1Char('\n');
    };
    QString table = line(titles);
    for (const ValueRow& row : rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size()));
        table += line(cells);
    }
    return table;
}

}  // namespace tavrix
